#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/router/customer_display_launch.hpp"
#include "features/customer_display/customer_display_services.hpp"
#include "features/hub/till_providers.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {

class AssetBundle;

// The customer display pages of this process, all over the hub's bridge
// and settings: the one of the route, of the launch and of the second entry
// point, and the separate window the till asks for.
class CustomerDisplayWindows {
 public:
  // `tillWindow` gives the till's window, which the display keeps clear
  // of; without it, the active window.
  CustomerDisplayWindows(TillProviders& hub, Scheduler& scheduler, const Clock& clock, const AssetBundle& assets,
                         DevicePaymentQrStore& paymentQrs, std::function<QWidget*()> tillWindow = {});
  ~CustomerDisplayWindows();
  CustomerDisplayWindows(const CustomerDisplayWindows&) = delete;
  CustomerDisplayWindows& operator=(const CustomerDisplayWindows&) = delete;

  // A new page; its parent owns it.
  QWidget* page();
  // Opens the page in a top-level window of its own, placed by
  // `placeCustomerDisplay`; a window already open is raised. Answers opened
  // either way.
  Future<CustomerDisplayOpenResult> openSeparate();
  QWidget* separateWindow() const { return window_; }
  bool separateWindowOpen() const { return window_ && window_->isVisible(); }

 private:
  TillProviders& hub_;
  Scheduler& scheduler_;
  const Clock& clock_;
  const AssetBundle& assets_;
  DevicePaymentQrStore& paymentQrs_;
  std::function<QWidget*()> tillWindow_;
  // Whether the platform asks for no animation: this desktop reports
  // neither animations off nor accessible navigation, so it stays false.
  StateHolder<bool> reducedMotion_{false};
  QPointer<QWidget> window_;
};

}  // namespace tamberlo
