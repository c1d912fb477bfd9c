#include "services/bridge/local_customer_display_bridge.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"

namespace tamberlo {

LocalCustomerDisplayBridge::LocalCustomerDisplayBridge(Preferences& preferences, AccountDeletionLocalFence& fence,
                                                       const Clock& clock, Logger& logger)
    : preferences_(preferences), fence_(fence), clock_(clock), logger_(logger) {}

void LocalCustomerDisplayBridge::pushLean(CustomerDisplaySnapshot snapshot) {
  current_ = std::move(snapshot);
  if (!closed_) pushes_.update([](uint64_t n) { return n + 1; });
  persist(current_);
}

Subscription LocalCustomerDisplayBridge::listen(std::function<void(const CustomerDisplaySnapshot&)> listener) {
  return pushes_.listen([this, listener = std::move(listener)](uint64_t) { listener(current_); });
}

void LocalCustomerDisplayBridge::persist(const CustomerDisplaySnapshot& snapshot) {
  Logger& logger = logger_;
  auto logFailure = [&logger](const std::string& why) { logger.debug("customer display persist failed: " + why); };
  try {
    auto text = snapshot.toJson(clock_.now().millisecondsSinceEpoch()).dump();
    deletionGuardedSetString(fence_, preferences_, std::string(pref_keys::kCustomerDisplay), std::move(text))
        .then([logFailure](bool written) {
          if (!written) logFailure("บันทึกข้อมูลในเครื่องไม่สำเร็จ");
        })
        .onError([logFailure](std::exception_ptr error) { logFailure(errorText(error)); });
  } catch (const std::exception& e) {
    logFailure(e.what());
  }
}

}  // namespace tamberlo
