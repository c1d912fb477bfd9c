/*
 * Registers the channel handler that passes the host's focus call on to the stored callback.
 */
#include "services/bridge/customer_display_window_opener.hpp"

namespace tamberlo {

void CustomerDisplayWindowOpener::listenPrimaryWindowFocus(std::function<void()> callback) {
  onFocus_ = std::move(callback);
  std::weak_ptr<CustomerDisplayWindowOpener*> weak = self_;
  channels_.setHandler("tamberlo/customer_display", [weak](const MethodCall& call) {
    // The handler can outlive this object; the lock then fails and the call is ignored.
    const auto self = weak.lock();
    if (self && call.method == "primaryWindowFocus" && (*self)->onFocus_) (*self)->onFocus_();
    return Future<nlohmann::ordered_json>::value(nullptr);
  });
}

}  // namespace tamberlo
