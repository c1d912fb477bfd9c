#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "platform/cloud/transaction.hpp"
#include "platform/storage/preferences.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/settings/till_device_info.hpp"
#include "services/settings/till_station_timeline.hpp"

namespace tamberlo {

// This device as a till station of a shop: a permanent device id, the
// station number (1..99) it holds and the shop it holds it for, registered
// in the shop's list of tills `shopTills/{storeId}`. Without the cloud the
// number is derived from the device id, the same at every start.
//
// Two tills never share a number silently: a publication whose number
// another listed till holds takes the lowest free one instead of evicting
// that till, and a number typed by hand that another till holds is refused.
class TillStationStore {
 public:
  static constexpr const char* kCollection = "shopTills";
  static constexpr const char* kFallbackDeviceId = "dev_fallback";
  static constexpr const char* kPlatform = "Windows";
  static constexpr const char* kRemoveFailed = "ลบเครื่องไม่ได้ — ตรวจการเชื่อมต่ออินเทอร์เน็ต";
  static constexpr int kMaxCode = 99;

  TillStationStore(Preferences& preferences, CloudSyncServices cloud) : preferences_(preferences), cloud_(cloud) {}

  // Made and stored on first use; "dev_fallback" for a call whose read or
  // store fails.
  Future<std::string> deviceId();
  // The stored number, 1 when none is stored.
  Future<int> load();
  // The numbers this device has sold under, and when.
  TillStationTimeline timeline() const;
  // The number to print for the shop. Never fails.
  Future<int> ensureForStore(std::string shopId);
  // Stores a number chosen on this device and publishes it. Throws
  // StateError with the Thai text when another listed till holds it.
  Future<void> save(int number, std::optional<std::string> shopId);
  // Newest first; empty on any failure.
  Future<std::vector<TillDeviceInfo>> listDevices(std::string shopId);
  // Throws StateError without ids or cloud, and the cloud failure.
  Future<void> removeDevice(std::string deviceId, std::string shopId);

  static int clampCode(int64_t number);
  static std::string twoDigits(int64_t number);
  // h = (h × 31 + unit) mod 2^31 over the UTF-16 code units; (h mod 99) + 1.
  static int offlineStableCode(std::string_view deviceId);
  // Device id → entry object; entries that are not objects are dropped.
  static std::map<std::string, nlohmann::ordered_json> parseDevices(const nlohmann::ordered_json& document);
  // The entry's number when it has one in 1..99.
  static std::optional<int> codeOf(const nlohmann::ordered_json& entry);
  // The text shown when a typed number is held by another till.
  static std::string heldByAnotherMessage(int number);

 private:
  using Devices = std::map<std::string, nlohmann::ordered_json>;

  Future<std::optional<int>> claimCloud(std::string shop);
  Future<void> publishClaim(int number, std::string shop);
  Future<void> refreshClaimInBackground(int number, std::string shop);
  Future<std::optional<bool>> cloudHasDevice(std::string shop);
  Future<CloudValue> claimIn(Transaction& transaction, std::string shop, std::string me);
  Future<CloudValue> publishIn(Transaction& transaction, std::string shop, std::string me, int wanted);
  Future<CloudValue> saveIn(Transaction& transaction, std::string shop, std::string me, int code);
  Future<CloudValue> removeIn(Transaction& transaction, std::string shop, std::string target);
  Future<CloudValue> writeDevices(Transaction& transaction, std::string shop, Devices devices);
  Future<Devices> readDevices(Transaction& transaction, std::string shop);
  nlohmann::ordered_json entry(int code, nlohmann::ordered_json base = nlohmann::ordered_json::object()) const;
  std::string localNow() const;
  bool cloudReady() const { return cloud_.cloudAvailable(); }
  // Stores the number for real shops; throws when the store refuses.
  void storeCode(int number);

  Preferences& preferences_;
  CloudSyncServices cloud_;
  std::optional<std::string> deviceId_;
};

}  // namespace tamberlo
