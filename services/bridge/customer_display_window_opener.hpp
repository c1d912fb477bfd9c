#pragma once

#include <functional>
#include <memory>

#include "core/router/customer_display_launch.hpp"
#include "platform/async/future.hpp"
#include "platform/channel/method_channels.hpp"

namespace tamberlo {

// Opens the customer display as a window of its own. This platform has no
// native window for it: nothing opens, and only the primary-window focus
// call of a window host is heard.
class CustomerDisplayWindowOpener {
 public:
  explicit CustomerDisplayWindowOpener(MethodChannels& channels) : channels_(channels) {}
  ~CustomerDisplayWindowOpener() { self_.reset(); }
  CustomerDisplayWindowOpener(const CustomerDisplayWindowOpener&) = delete;
  CustomerDisplayWindowOpener& operator=(const CustomerDisplayWindowOpener&) = delete;

  // Not opened, with no message and no reason.
  Future<CustomerDisplayOpenResult> openSeparate() { return Future<CustomerDisplayOpenResult>::value({}); }
  Future<bool> canDrawOverlay() { return Future<bool>::value(true); }
  Future<bool> isSecondOpen() { return Future<bool>::value(false); }
  // The host's "primaryWindowFocus" runs the callback; replaces an earlier one.
  void listenPrimaryWindowFocus(std::function<void()> callback);

 private:
  MethodChannels& channels_;
  std::function<void()> onFocus_;
  std::shared_ptr<CustomerDisplayWindowOpener*> self_ = std::make_shared<CustomerDisplayWindowOpener*>(this);
};

}  // namespace tamberlo
