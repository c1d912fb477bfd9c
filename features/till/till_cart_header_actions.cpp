/*
 * Lays out two groups of buttons in one row by hand, without a QLayout. The unscaled width of the
 * shown buttons is compared with the width at hand, and one common scale shrinks buttons and gaps
 * when they do not fit. The arrangement runs again on each resize and layout request, and the
 * scale it stores is what the next measurement divides by.
 */
#include "features/till/till_cart_header_actions.hpp"

#include <QEvent>
#include <cmath>

#include "features/till/till_painted_button.hpp"

namespace tamberlo {
namespace {

constexpr int kActionGap = 6;
constexpr int kGroupGap = 12;

// The natural size, whatever scale the button is drawn at now.
QSize naturalSize(QWidget* widget, double scale) {
  const QSize hint = widget->sizeHint();
  if (!qobject_cast<TillPaintedButton*>(widget)) return hint;
  // Undoes the drawn scale: a hint of 60 at scale 0.75 gives back 80.
  return {int(std::round(hint.width() / scale)), int(std::round(hint.height() / scale))};
}

}  // namespace

CartHeaderActionsLayout::CartHeaderActionsLayout(std::vector<QWidget*> leading, std::vector<QWidget*> trailing,
                                                 QWidget* parent)
    : QWidget(parent), leading_(std::move(leading)), trailing_(std::move(trailing)) {
  setObjectName("cart_header_actions");
  for (QWidget* w : leading_) w->setParent(this);
  for (QWidget* w : trailing_) w->setParent(this);
  setMinimumHeight(44);
}

double CartHeaderActionsLayout::naturalWidth() const {
  double width = kGroupGap;
  int shown = 0;
  for (const auto* group : {&leading_, &trailing_}) {
    for (QWidget* w : *group) {
      // isHidden looks at the widget's own flag, so the measurement also works before the parent
      // is on screen.
      if (w->isHidden()) continue;
      width += naturalSize(w, scale_).width();
      ++shown;
    }
  }
  // Two groups with n buttons in all have n - 2 inner gaps. Four buttons of 50 need 12 + 200 + 12
  // = 224.
  return width + kActionGap * std::max(0, shown - 2);
}

QSize CartHeaderActionsLayout::sizeHint() const { return {int(naturalWidth()), 44}; }

bool CartHeaderActionsLayout::event(QEvent* event) {
  // A button shown, hidden or relabelled asks for a new arrangement.
  if (event->type() == QEvent::LayoutRequest) arrange();
  return QWidget::event(event);
}

void CartHeaderActionsLayout::resizeEvent(QResizeEvent*) { arrange(); }

void CartHeaderActionsLayout::arrange() {
  // Measured before scale_ changes, since the painted buttons still report hints at the old scale.
  const double natural = naturalWidth();
  // A natural width of 224 in a width of 168 gives 0.75; a row that fits is not enlarged.
  const double next = natural > width() && natural > 0 ? width() / natural : 1.0;
  scale_ = next;
  auto place = [&](QWidget* w, double x) {
    QSize size = naturalSize(w, 1);
    if (auto* button = qobject_cast<TillPaintedButton*>(w)) {
      button->setScale(scale_);
      size = naturalSize(w, scale_);
    }
    const int wScaled = int(std::round(size.width() * scale_));
    const int hScaled = int(std::round(size.height() * scale_));
    w->setGeometry(int(std::round(x)), (height() - hScaled) / 2, wScaled, hScaled);
    return double(wScaled);
  };
  double x = 0;
  for (QWidget* w : leading_) {
    if (w->isHidden()) continue;
    x += place(w, x) + kActionGap * scale_;
  }
  // Both branches come to the widget's width, as 224 * 0.75 is 168 again.
  double right = scale_ < 1 ? natural * scale_ : width();
  for (auto it = trailing_.rbegin(); it != trailing_.rend(); ++it) {
    QWidget* w = *it;
    if (w->isHidden()) continue;
    const QSize size = naturalSize(w, qobject_cast<TillPaintedButton*>(w) ? scale_ : 1);
    right -= size.width() * scale_;
    place(w, right);
    right -= kActionGap * scale_;
  }
}

}  // namespace tamberlo
