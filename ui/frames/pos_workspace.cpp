/*
 * Places an app bar, a body and an optional bottom bar and floating button by hand, without a Qt
 * layout. Adding a bar or button, resizing the page and a change of window metrics all lead to
 * place(), which works out the rectangles afresh from the current size and insets. It goes from
 * the bottom edge upwards, so the bar must be placed before the body and the button.
 */
#include "ui/frames/pos_workspace.hpp"

#include <QPainter>

#include "ui/app_bar/pos_app_bar_actions.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr int kFabMargin = 16;

}  // namespace

PosWorkspace::PosWorkspace(QWidget* appBar, QWidget* body, QWidget* parent)
    : QWidget(parent), body_(body), background_(pos_colors::color(pos_colors::kPage)) {
  appBar_ = new PosAppBarActions(appBar, this);
  body->setParent(this);
  WindowMetricsSource::watch(this, [this] { place(); });
}

QWidget* PosWorkspace::appBar() const { return appBar_->child(); }

void PosWorkspace::setBackground(const QColor& color) {
  background_ = color;
  update();
}

void PosWorkspace::setFloatingActionButton(QWidget* button) {
  button->setParent(this);
  fab_ = button;
  place();
}

void PosWorkspace::setBottomBar(QWidget* bar) {
  bar->setParent(this);
  bottomBar_ = bar;
  place();
}

void PosWorkspace::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), background_); }

void PosWorkspace::resizeEvent(QResizeEvent*) { place(); }

void PosWorkspace::place() {
  const WindowMetrics m = WindowMetricsSource::at(this);
  const int barHeight = appBar_->sizeHint().height();
  appBar_->setGeometry(0, 0, width(), barHeight);
  // The lowest usable edge. At height 800 with a keyboard of 300 it is 500; a bar 56 high then
  // covers 444 to 500 and the body ends at 444.
  int bottom = height() - static_cast<int>(m.keyboardInset);
  // The QPointer turns null when the bar is destroyed, so a later pass gives its space back to the
  // body.
  if (bottomBar_) {
    const int h = bottomBar_->sizeHint().height();
    bottomBar_->setGeometry(0, bottom - h, width(), h);
    bottom -= h;
  }
  const int left = static_cast<int>(m.safeInsets.left());
  const int right = static_cast<int>(m.safeInsets.right());
  // The bar already takes up the bottom edge, so the inset is kept free only when there is no bar.
  const int safeBottom = bottomBar_ ? 0 : static_cast<int>(m.safeInsets.bottom());
  body_->setGeometry(left, barHeight, std::max(0, width() - left - right),
                     std::max(0, bottom - safeBottom - barHeight));
  if (fab_) {
    const QSize s = fab_->sizeHint();
    fab_->setGeometry(width() - right - kFabMargin - s.width(), bottom - safeBottom - kFabMargin - s.height(),
                      s.width(), s.height());
    // The button overlaps the body, so it has to be the topmost sibling.
    fab_->raise();
  }
}

}  // namespace tamberlo
