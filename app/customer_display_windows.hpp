#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/customer_display_placement.hpp"
#include "app/shop_services_composition.hpp"
#include "core/router/customer_display_launch.hpp"
#include "features/customer_display/customer_display_services.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {

class AssetBundle;

// The screens as the window system reports them, and the one the till is on.
struct DisplayScreens {
  std::vector<DisplayScreenArea> areas;
  int tillScreen = 0;
};

// The customer display pages of this process, all over the hub's bridge
// and settings: the one of the route, of the launch and of the second entry
// point, and the separate window the till asks for.
class CustomerDisplayWindows {
 public:
  static constexpr const char* kNoRoomText = "จอลูกค้าแสดงบนจอที่สอง: ต่อจอที่สอง หรือย่อขนาดหน้าต่างขายให้มีที่ว่างด้านข้าง";

  using ScreensOf = std::function<DisplayScreens(const QWidget* till)>;

  // `tillWindow` gives the till's window, which the display keeps clear
  // of; without it, the active window. `screens` reads the screens, the
  // window system's without it.
  CustomerDisplayWindows(ShopServicesComposition& hub, Scheduler& scheduler, const Clock& clock,
                         const AssetBundle& assets, DevicePaymentQrStore& paymentQrs,
                         std::function<QWidget*()> tillWindow = {}, ScreensOf screens = {});
  ~CustomerDisplayWindows();
  CustomerDisplayWindows(const CustomerDisplayWindows&) = delete;
  CustomerDisplayWindows& operator=(const CustomerDisplayWindows&) = delete;

  // A new page; its parent owns it.
  QWidget* page();
  // Opens the page in a top-level window of its own, placed by
  // `placeCustomerDisplay`, that never takes the keyboard from the till.
  // Answers opened, also for a window already open; not opened, with
  // kNoRoomText, when one screen leaves no room beside the till.
  Future<CustomerDisplayOpenResult> openSeparate();
  void closeSeparate();
  QWidget* separateWindow() const { return window_; }
  bool separateWindowOpen() const { return window_ && window_->isVisible(); }

 private:
  ShopServicesComposition& hub_;
  Scheduler& scheduler_;
  const Clock& clock_;
  const AssetBundle& assets_;
  DevicePaymentQrStore& paymentQrs_;
  std::function<QWidget*()> tillWindow_;
  ScreensOf screens_;
  // Whether the platform asks for no animation: this desktop reports
  // neither animations off nor accessible navigation, so it stays false.
  StateHolder<bool> reducedMotion_{false};
  QPointer<QWidget> window_;
};

}  // namespace tamberlo
