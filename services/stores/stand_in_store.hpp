#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/cloud_sync/shop_cloud_sync_result.hpp"

namespace tamberlo {

// What the till's holders need of a store that is not built yet: it can be
// hydrated and listened to, and holds nothing. Each such store derives from
// this until its own work replaces it.
class StandInStore {
 public:
  StandInStore() = default;
  StandInStore(const StandInStore&) = delete;
  StandInStore& operator=(const StandInStore&) = delete;

  void hydrate() {
    loaded_ = true;
    changes_.update([](uint64_t n) { return n + 1; });
  }
  bool loaded() const { return loaded_; }
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }
  // Holds no rows, so there is nothing to pull: an empty success.
  Future<ShopCloudSyncResult> pullFromCloud(const std::string&) {
    return Future<ShopCloudSyncResult>::value(ShopCloudSyncResult{.ok = true});
  }

 private:
  bool loaded_ = false;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
