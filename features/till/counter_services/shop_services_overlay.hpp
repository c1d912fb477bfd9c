#pragma once

#include <QWidget>

#include "features/till/counter_services/shop_services_context.hpp"

namespace tamberlo {

class ShopServicesPage;

// The counter services over the till: the whole area on a window under 600
// pixels either way, else a 1000-pixel dialog frame over the dimmed till. A
// new overlay, and so a new page, for every opening.
class ShopServicesOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSmallWindow = 600;
  static constexpr int kFrameWidth = 1000;

  explicit ShopServicesOverlay(ShopServicesContext& services, QWidget* parent = nullptr);

  ShopServicesPage* page() const { return page_; }
  // The page fills the overlay, without a dimmed frame.
  bool fillsTill() const { return fills_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  ShopServicesPage* page_;
  QWidget* frame_;
  bool fills_ = false;
};

}  // namespace tamberlo
