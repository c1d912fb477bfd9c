#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/serial_chain.hpp"
#include "platform/storage/preferences.hpp"
#include "services/catalog/saved_order_text.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

// The shop's hand-made order of each shelf, one list per shelf key, kept on
// the device with a revision per key and the keys not yet pushed; a key the
// cloud holds takes the cloud's list. Local steps of one shop run one after
// another, and so do its syncs.
class ShopShelfOrderStore {
 public:
  struct Record {
    ShelfOrders orders;
    std::map<std::string, std::string> revisions;
    std::vector<std::string> pending;  // in the order they were saved
  };
  using Pull = std::function<Future<std::optional<ShelfOrders>>()>;
  using Push = std::function<Future<void>(ShelfOrders orders)>;

  ShopShelfOrderStore(CloudSyncServices services, Preferences& preferences);

  static std::string keyOf(std::string_view storeId);

  Future<ShelfOrders> loadAll(std::string storeId);
  // Never fails for a failed sync: that leaves the shelf pending.
  Future<void> saveOrderedIds(std::string storeId, std::string shelfKey, std::vector<std::string> ids);
  Future<ShopCloudSyncResult> synchronize(std::string storeId, Pull pull, Push push);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);

  // The named products first in their saved order, the rest after them as they
  // came; nothing renumbered. Of items sharing an id the last remains, at the
  // place of the first.
  template <class T, class IdOf>
  static std::vector<T> applyOrder(const std::vector<T>& items, IdOf idOf, const std::vector<std::string>& ordered) {
    if (items.empty() || ordered.empty()) return items;
    std::vector<std::string> firstPlaces;
    std::unordered_map<std::string, T> byId;
    for (const T& item : items) {
      std::string id = idOf(item);
      if (!byId.contains(id)) firstPlaces.push_back(id);
      byId.insert_or_assign(std::move(id), item);
    }
    std::vector<T> result;
    result.reserve(byId.size());
    for (const auto& id : ordered) {
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      result.push_back(found->second);
      byId.erase(found);
    }
    for (const auto& id : firstPlaces) {
      auto found = byId.find(id);
      if (found != byId.end()) result.push_back(found->second);
    }
    return result;
  }

 private:
  Record load(const std::string& shop) const;
  Future<void> write(std::string shop, Record record);
  Future<void> saveLocal(std::string shop, std::string shelfKey, std::vector<std::string> ids);
  Future<ShopCloudSyncResult> syncOnce(std::string shop, Pull pull, Push push);
  Future<void> clearPushed(std::string shop, Record pushed);
  Future<bool> writeMerged(std::string shop, Record seen, ShelfOrders merged);
  Future<std::optional<ShelfOrders>> pullCloud(std::string shop);

  CloudSyncServices services_;
  Preferences& preferences_;
  ShopCloudSync sync_;
  OrderRevisions revisions_;
  std::unordered_map<std::string, SerialChain> localJobs_;
  std::unordered_map<std::string, SerialChain> syncJobs_;
};

}  // namespace tamberlo
