// Least form of the customer-display bridge: current snapshot, in-process delivery and the shared copy; to be completed by the display's own work.
#pragma once

#include <functional>
#include <memory>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

// Carries the till's snapshots to the customer display: straight to the
// listeners in this process, and through the preferences store to a display
// in another process.
class LocalCustomerDisplayBridge {
 public:
  LocalCustomerDisplayBridge(Preferences& preferences, AccountDeletionLocalFence& fence, const Clock& clock,
                             Logger& logger);
  LocalCustomerDisplayBridge(const LocalCustomerDisplayBridge&) = delete;
  LocalCustomerDisplayBridge& operator=(const LocalCustomerDisplayBridge&) = delete;

  // The last snapshot pushed; the idle one at first.
  const CustomerDisplaySnapshot& current() const { return current_; }
  // Never throws: listeners hear it before this returns, the shared copy is
  // written in the background and a failure only logged.
  void pushLean(CustomerDisplaySnapshot snapshot);
  Subscription listen(std::function<void(const CustomerDisplaySnapshot&)> listener);
  // Listeners hear nothing more.
  void dispose() { closed_ = true; }

 private:
  void persist(const CustomerDisplaySnapshot& snapshot);

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  const Clock& clock_;
  Logger& logger_;
  CustomerDisplaySnapshot current_;
  bool closed_ = false;
  // Every push counts, even of an equal snapshot.
  StateHolder<uint64_t> pushes_{0};
};

}  // namespace tamberlo
