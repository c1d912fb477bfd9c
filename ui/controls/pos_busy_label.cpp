/*
 * Puts a spinner and a text label side by side and splits what is seen from what is announced.
 */
#include "ui/controls/pos_busy_label.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/pos_spinner.hpp"
#include "ui/text/pos_wrapped_label.hpp"

namespace tamberlo {

PosBusyLabel::PosBusyLabel(Scheduler& scheduler, const QString& visibleLabel, const QString& spokenLabel,
                           QWidget* parent)
    : QWidget(parent) {
  spinner_ = new PosSpinner(scheduler, 18, 2, this);
  label_ = new PosWrappedLabel(visibleLabel, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(spinner_);
  layout->addWidget(label_);
  // Announced as one live region with the spoken label.
  setAccessibleName(spokenLabel);
  // The spinner is left unnamed, so the spoken text is not repeated there.
  spinner_->setAccessibleName(QString());
  label_->setAccessibleName(spokenLabel);
  // Maximum stops the widget growing wider than its hint, which keeps spinner and text together.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

}  // namespace tamberlo
