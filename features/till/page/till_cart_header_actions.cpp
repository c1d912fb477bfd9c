#include "features/till/page/till_cart_header_actions.hpp"

#include <QEvent>
#include <cmath>

#include "ui/controls/till_painted_button.hpp"

namespace tamberlo {
namespace {

constexpr int kActionGap = 6;
constexpr int kGroupGap = 12;

}  // namespace

CartHeaderActionsLayout::CartHeaderActionsLayout(std::vector<QWidget*> leading, std::vector<QWidget*> trailing,
                                                 QWidget* parent)
    : QWidget(parent), leading_(std::move(leading)), trailing_(std::move(trailing)) {
  setObjectName("cart_header_actions");
  for (const auto* group : {&leading_, &trailing_}) {
    for (QWidget* w : *group) {
      w->setParent(this);
      if (!qobject_cast<TillPaintedButton*>(w)) plainSizes_.insert(w, w->sizeHint().expandedTo(w->minimumSize()));
    }
  }
  setMinimumHeight(44);
}

// The natural size, whatever scale the widget is drawn at now.
QSize CartHeaderActionsLayout::naturalSize(QWidget* widget) const {
  if (plainSizes_.contains(widget)) return plainSizes_.value(widget);
  const QSize hint = widget->sizeHint();
  return {int(std::round(hint.width() / scale_)), int(std::round(hint.height() / scale_))};
}

double CartHeaderActionsLayout::naturalWidth() const {
  double width = kGroupGap;
  int shown = 0;
  for (const auto* group : {&leading_, &trailing_}) {
    for (QWidget* w : *group) {
      if (w->isHidden()) continue;
      width += naturalSize(w).width();
      ++shown;
    }
  }
  return width + kActionGap * std::max(0, shown - 2);
}

QSize CartHeaderActionsLayout::sizeHint() const { return {int(naturalWidth()), 44}; }

bool CartHeaderActionsLayout::event(QEvent* event) {
  // A button shown, hidden or relabelled asks for a new arrangement; the
  // row shown again arranges what changed while it was hidden.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) arrange();
  return QWidget::event(event);
}

void CartHeaderActionsLayout::resizeEvent(QResizeEvent*) { arrange(); }

void CartHeaderActionsLayout::arrange() {
  const double natural = naturalWidth();
  const double next = natural > width() && natural > 0 ? width() / natural : 1.0;
  scale_ = next;
  // Every button takes the new scale before any is measured, so the
  // trailing group is measured at the scale it is drawn at.
  for (const auto* group : {&leading_, &trailing_}) {
    for (QWidget* w : *group) {
      if (auto* button = qobject_cast<TillPaintedButton*>(w)) button->setScale(scale_);
    }
  }
  auto place = [&](QWidget* w, double x) {
    const QSize size = naturalSize(w);
    const QSize scaled(int(std::round(size.width() * scale_)), int(std::round(size.height() * scale_)));
    if (!qobject_cast<TillPaintedButton*>(w)) w->setFixedSize(scaled);
    w->setGeometry(int(std::round(x)), (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    return double(scaled.width());
  };
  double x = 0;
  for (QWidget* w : leading_) {
    if (w->isHidden()) continue;
    x += place(w, x) + kActionGap * scale_;
  }
  // Scaled down, the row fills the width exactly; else the trailing group
  // keeps to the right edge.
  double right = width();
  for (auto it = trailing_.rbegin(); it != trailing_.rend(); ++it) {
    QWidget* w = *it;
    if (w->isHidden()) continue;
    right -= naturalSize(w).width() * scale_;
    place(w, right);
    right -= kActionGap * scale_;
  }
}

}  // namespace tamberlo
