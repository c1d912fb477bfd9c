/*
 * Wraps the arrow button in a widget of fixed size and sends its press to goBack(), where a
 * callback, if given, replaces the navigator.
 */
#include "ui/app_bar/pos_back_button.hpp"

#include <QHBoxLayout>

#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

PosBackButton::PosBackButton(std::function<void()> onPressed, std::optional<QString> tooltip, bool padded,
                             QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)), padded_(padded) {
  button_ = new PosAppBarIconButton(
      MaterialIcon("arrow_back"), [this] { goBack(); }, tooltip.value_or("กลับ"), 20, this);
  button_->setObjectName("pos_back_button");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_, 0, Qt::AlignCenter);
  setFixedSize(sizeHint());
}

// Padding leaves 4 at each side of the 44 × 44 button and 6 above and below.
QSize PosBackButton::sizeHint() const { return padded_ ? QSize(52, 56) : QSize(44, 44); }

void PosBackButton::goBack() {
  if (onPressed_) {
    // The navigator is looked up per press, so the button may be built before it joins a page.
    onPressed_();
  } else if (PosNavigator* navigator = PosNavigator::of(this)) {
    navigator->maybePop();
  }
}

}  // namespace tamberlo
