/*
 * Switches a push button between its normal look and a busy one with a spinner, keeping both texts
 * and the icon so it can switch back.
 */
#include "features/admin/parts/settings_busy_button.hpp"

#include <QHBoxLayout>

#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {

SettingsBusyButton::SettingsBusyButton(Scheduler& scheduler, PosButtonKind kind, const QString& text,
                                       const QString& busyText, const QIcon& icon, QWidget* parent)
    : QPushButton(text, parent),
      text_(text),
      busyText_(busyText),
      icon_(icon),
      spinner_(new PosSpinner(scheduler, 16, 2)) {
  setPosButtonKind(this, kind);
  setIcon(icon_);
  setMinimumHeight(44);
  if (kind == PosButtonKind::filled) spinner_->setColor(Qt::white);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 0, 0);
  row->addWidget(spinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addStretch(1);
  spinner_->hide();
}

void SettingsBusyButton::setBusy(bool busy) {
  busy_ = busy;
  setText(busy ? busyText_ : text_);
  setIcon(busy ? QIcon() : icon_);
  spinner_->setVisible(busy);
  // Only the busy direction touches the enabled state. After setBusy(false) the button stays
  // disabled until the caller enables it, so a form can apply its own conditions.
  if (busy) setEnabled(false);
}

}  // namespace tamberlo
