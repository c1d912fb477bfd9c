/*
 * Keeps a filled button and a busy label laid over it in step with two pieces of state, the busy
 * flag and the callback. The constructor builds both widgets, and each setter stores its value and
 * calls refresh(), which derives text, icon, width and enabled state together. A new input that
 * changes the look belongs in refresh() too.
 */
#include "ui/app_bar/pos_app_bar_save_button.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/pos_busy_label.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

PosAppBarSaveButton::PosAppBarSaveButton(Scheduler& scheduler, std::function<void()> onPressed,
                                         std::optional<MaterialIcon> icon, bool busy, QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)), icon_(icon), busy_(busy) {
  button_ = makePosButton(PosButtonKind::filled, QString(), this);
  button_->setObjectName("pos_save_button");
  // Smaller than the theme's filled button: 88 × 44 with 16 across.
  button_->setStyleSheet("QPushButton { padding: 8px 14px; min-height: 24px; min-width: 56px; }");
  button_->setIconSize(QSize(18, 18));
  busyLabel_ = new PosBusyLabel(scheduler, "บันทึก", "กำลังบันทึก", button_);
  busyLabel_->label()->setStyleSheet("color: #536174; font-weight: 700; font-size: 16px;");
  busyLabel_->spinner()->setColor(pos_colors::color(pos_colors::kSlateDisabled));
  auto* inner = new QHBoxLayout(button_);
  inner->setContentsMargins(16, 0, 16, 0);
  inner->addWidget(busyLabel_, 0, Qt::AlignCenter);
  // Reads the members at click time, so a callback replaced later needs no new connection.
  connect(button_, &QPushButton::clicked, this, [this] {
    if (!busy_ && onPressed_) onPressed_();
  });
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(12, 4, 12, 4);
  outer->addWidget(button_, 0, Qt::AlignCenter);
  // Comes last because refresh() uses both child widgets.
  refresh();
}

void PosAppBarSaveButton::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void PosAppBarSaveButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  refresh();
}

void PosAppBarSaveButton::refresh() {
  busyLabel_->setVisible(busy_);
  button_->setText(busy_ ? QString() : QStringLiteral("บันทึก"));
  button_->setIcon(!busy_ && icon_ ? materialIcon(*icon_, Qt::white, 18) : QIcon());
  button_->setEnabled(!busy_ && static_cast<bool>(onPressed_));
  button_->setAccessibleName(busy_ ? QStringLiteral("กำลังบันทึก") : QStringLiteral("บันทึก"));
  // The button's own text is empty while busy, so the width comes from the label plus its 16 + 16
  // margins: a hint of 110 gives 142.
  button_->setMinimumWidth(busy_ ? busyLabel_->sizeHint().width() + 32 : 88);
}

}  // namespace tamberlo
