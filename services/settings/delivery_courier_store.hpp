#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/serial_chain.hpp"
#include "domain/models/shop/delivery_courier.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

// The shop's couriers: on the device and in the list document
// `shopCouriers/{storeId}`. The edits of one shop run one after another, so
// two edits started together both survive.
class DeliveryCourierStore {
 public:
  DeliveryCourierStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                       const Clock& clock, Logger& logger)
      : preferences_(preferences), fence_(fence), sync_(sync), clock_(clock), logger_(logger) {}

  // By name in lower case. Never fails.
  Future<std::vector<DeliveryCourier>> load(std::string storeId);
  // The local write, then the cloud push (whose failure is only logged).
  Future<void> save(std::string storeId, std::vector<DeliveryCourier> couriers);
  // The new list, in stored order.
  Future<std::vector<DeliveryCourier>> upsert(std::string storeId, DeliveryCourier courier);
  Future<std::vector<DeliveryCourier>> remove(std::string storeId, std::string courierId);
  // Not saved.
  DeliveryCourier create(CourierCommissionKind commissionKind, double commissionValue, std::string name,
                         std::string phone, std::string storeId) const;
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);

  static std::string key(const std::string& storeId);
  static const ShopListDoc& document();

 private:
  // One edit of the shop's list at a time.
  template <class T>
  Future<T> serially(const std::string& shop, std::function<Future<T>()> edit) {
    return chains_[shop].run<T>(std::move(edit));
  }
  Future<void> saveNow(std::string shop, std::vector<DeliveryCourier> couriers);
  Future<void> saveLocal(std::string shop, std::vector<DeliveryCourier> couriers);
  std::vector<DeliveryCourier> loadNow(const std::string& shop);

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  ShopCloudSync& sync_;
  const Clock& clock_;
  Logger& logger_;
  std::map<std::string, SerialChain> chains_;
};

}  // namespace tamberlo
