#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/serial_chain.hpp"
#include "platform/storage/preferences.hpp"
#include "services/catalog/saved_order_text.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/shop_rules/utf16_order.hpp"

namespace tamberlo {

// The shop's hand-made order of the category bar, kept on the device with a
// revision and a pending mark, and merged with the cloud's copy, cloud first.
// Local steps of one shop run one after another, and so do its syncs.
class ShopCategoryOrderStore {
 public:
  struct Record {
    std::vector<std::string> order;
    std::string revision;
    bool pending = false;
  };
  // Null when the cloud holds no order.
  using Pull = std::function<Future<std::optional<std::vector<std::string>>>()>;
  using Push = std::function<Future<void>(std::vector<std::string> order)>;

  ShopCategoryOrderStore(CloudSyncServices services, Preferences& preferences);

  static std::string keyOf(std::string_view storeId);

  Future<std::vector<std::string>> loadOrderedIds(std::string storeId);
  // Never fails for a failed sync: that leaves the order pending.
  Future<void> saveOrderedIds(std::string storeId, std::vector<std::string> ids);
  Future<ShopCloudSyncResult> synchronize(std::string storeId, Pull pull, Push push);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);

  // The named categories first in their saved order, the rest after them by
  // id; every item renumbered 10, 20, 30 … in the result's order. Of items
  // sharing an id the last remains.
  template <class T, class IdOf, class Renumber>
  static std::vector<T> applyOrder(const std::vector<T>& items, IdOf idOf, const std::vector<std::string>& ordered,
                                   Renumber renumber) {
    if (items.empty() || ordered.empty()) return items;
    std::unordered_map<std::string, T> byId;
    for (const T& item : items) byId.insert_or_assign(idOf(item), item);
    std::vector<T> result;
    result.reserve(byId.size());
    auto append = [&](const T& item) { result.push_back(renumber(item, int(10 * (result.size() + 1)))); };
    for (const auto& id : ordered) {
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      append(found->second);
      byId.erase(found);
    }
    std::vector<const T*> rest;
    rest.reserve(byId.size());
    for (const auto& [id, item] : byId) rest.push_back(&item);
    std::sort(rest.begin(), rest.end(), [&](const T* a, const T* b) { return utf16Less(idOf(*a), idOf(*b)); });
    for (const T* item : rest) append(*item);
    return result;
  }

 private:
  Record load(const std::string& shop) const;
  void write(const std::string& shop, const Record& record);
  Future<void> writeGuarded(std::string shop, Record record);
  Future<ShopCloudSyncResult> syncOnce(std::string shop, Pull pull, Push push);
  Future<void> clearPending(std::string shop, std::string revision);
  Future<bool> writeMerged(std::string shop, std::string revision, std::vector<std::string> merged);
  Future<std::optional<std::vector<std::string>>> pullCloud(std::string shop);
  SerialChain& localChain(const std::string& shop) { return localJobs_[shop]; }

  CloudSyncServices services_;
  Preferences& preferences_;
  ShopCloudSync sync_;
  OrderRevisions revisions_;
  std::unordered_map<std::string, SerialChain> localJobs_;
  std::unordered_map<std::string, SerialChain> syncJobs_;
};

}  // namespace tamberlo
