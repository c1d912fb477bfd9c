/*
 * Swaps a button's text for a spinner while work runs, keeping the label aside so it can return
 * afterwards.
 */
#include "features/till/parts/till_busy_button.hpp"

#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {

TillBusyButton::TillBusyButton(Scheduler& scheduler, const QString& text, QWidget* parent)
    : QPushButton(text, parent), label_(text), spinner_(new PosSpinner(scheduler, 20, 2.5, this)) {
  spinner_->resize(spinner_->sizeHint());
  setPosButtonKind(this, PosButtonKind::filled);
  setMinimumHeight(48);
  spinner_->setColor(Qt::white);
  spinner_->hide();
}

// A label set while busy is stored and appears once setBusy(false) restores the text.
void TillBusyButton::setLabel(const QString& text) {
  label_ = text;
  if (!busy_) setText(text);
}

void TillBusyButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  setText(busy ? QString() : label_);
  spinner_->setVisible(busy);
}

void TillBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // The spinner is outside any layout, so it is centred again on each resize.
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

}  // namespace tamberlo
