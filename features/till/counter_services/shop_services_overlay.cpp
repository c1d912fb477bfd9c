/*
 * Lays the page's frame over the till and repeats that in place() after each resize and window
 * metrics change; place() also sets fills_, which paintEvent() reads to decide on the dimming.
 */
#include "features/till/counter_services/shop_services_overlay.hpp"

#include <QPainter>
#include <QPainterPath>

#include "features/till/counter_services/shop_services_page.hpp"
#include "ui/frames/pos_embedded_workspace.hpp"
#include "ui/layout/window_metrics_source.hpp"

namespace tamberlo {

ShopServicesOverlay::ShopServicesOverlay(ShopServicesContext& services, QWidget* parent)
    : QWidget(parent), page_(new ShopServicesPage(services)) {
  setObjectName("shop_services_overlay");
  frame_ = new PosEmbeddedWorkspace(page_, this);
  frame_->setObjectName("shop_services_frame");
  WindowMetricsSource::watch(this, [this] { place(); });
  place();
}

void ShopServicesOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ShopServicesOverlay::place() {
  const QSizeF window = WindowMetricsSource::at(this).size;
  fills_ = window.width() < kSmallWindow || window.height() < kSmallWindow;
  if (fills_) {
    frame_->setGeometry(rect());
  } else {
    // An overlay of 1280 by 800 gets a 1000 by 720 frame at 140, 40; one 800 wide gets a frame as
    // wide as itself.
    const int w = std::min(kFrameWidth, width());
    const int h = int(height() * 0.9);
    frame_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  }
  // Needed when only fills_ changed, since the dimming depends on it.
  update();
}

void ShopServicesOverlay::paintEvent(QPaintEvent*) {
  if (fills_) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.35)));
}

}  // namespace tamberlo
