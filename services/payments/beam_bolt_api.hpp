#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_kit.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The client of the card-terminal cloud function "beamBoltApi", which holds
// the provider's key and talks to Beam: this device holds no provider
// credential. Keeps, per shop, the pending attempt that stops one payment
// from being taken twice or recorded on two bills; it survives restarts.
// The signed-in user's ID token goes into each request's Authorization
// header and nowhere else.
class BeamBoltApi {
 public:
  static constexpr const char* kFunctionName = "beamBoltApi";
  static constexpr std::chrono::seconds kCallLimit{55};

  BeamBoltApi(CloudKit cloud, LocalShopCloudScope& scope, Preferences& preferences, AccountDeletionLocalFence& fence,
              Scheduler& scheduler)
      : cloud_(cloud), scope_(scope), preferences_(preferences), fence_(fence), scheduler_(scheduler) {}

  // POSTs the operation's fields followed by "operation", "storeId" and
  // "terminalId"; answers the reply object of an HTTP 200, else fails with
  // the reply's message.
  Future<nlohmann::ordered_json> call(std::string operation, std::string storeId, nlohmann::ordered_json fields);
  // Made once per install and shared by all shops on the device.
  Future<std::string> terminalId();

  Future<std::optional<nlohmann::ordered_json>> pending(const std::string& storeId) const;
  // Throws StateError when the record cannot be stored.
  void savePending(const std::string& storeId, const nlohmann::ordered_json& record);
  void clearPending(const std::string& storeId);
  static std::string pendingKey(const std::string& storeId);

  // The sale holding the payment is stored: no new charge until acknowledged.
  Future<void> markRecorded(std::string storeId, std::string receiptNo);
  // Tells the function the payment is recorded, then drops the record.
  Future<void> acknowledge(std::string storeId);
  // Asks the function to cancel the pending attempt; a confirmed cancel
  // drops the record.
  Future<nlohmann::ordered_json> cancel(std::string storeId);

 private:
  Future<std::string> idToken();
  Future<std::string> attemptIdOf(const std::string& storeId, const char* missingMessage) const;

  CloudKit cloud_;
  LocalShopCloudScope& scope_;
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
};

}  // namespace tamberlo
