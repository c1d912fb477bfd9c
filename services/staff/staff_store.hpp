// Least form of the staff store: the roster reads the till's rights need; to be completed by the store's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/shop_staff.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// The staff rosters of every shop used on this device. Reads answer from
// memory at once and do not wait for the hydration, which notifies when done.
class StaffStore {
 public:
  StaffStore(Preferences& preferences, Scheduler& scheduler, const Clock& clock, Logger& logger);
  StaffStore(const StaffStore&) = delete;
  StaffStore& operator=(const StaffStore&) = delete;

  // Starts loading the stored rosters on the next turn of the loop; once only.
  void hydrate();
  bool loaded() const { return loaded_; }

  // The rows of the shop, by its normal shop code; none for an empty code.
  std::vector<ShopStaff> forStore(const std::string& storeId) const;
  // The shop's roster was loaded here, even when it is empty.
  bool hasKnownRoster(const std::string& storeId) const;
  // Any shop's roster holds the id.
  bool containsId(const std::string& staffId) const;

  // Called after every change.
  Subscription listen(std::function<void()> listener);

 private:
  void load();

  Preferences& preferences_;
  Scheduler& scheduler_;
  const Clock& clock_;
  Logger& logger_;
  // (normal shop code, staff id) -> row.
  std::map<std::pair<std::string, std::string>, ShopStaff> rows_;
  std::set<std::string> knownStores_;
  bool hydrateStarted_ = false;
  bool loaded_ = false;
  StateHolder<uint64_t> revision_{0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
