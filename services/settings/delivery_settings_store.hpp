#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/shop/delivery_map_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"

namespace tamberlo {

// The shop's delivery rates and its pin on the delivery map. The rates are
// shared through `deliveryRates` of the shop's profile document; the pin
// stays on the device. Saves run only while the caller's authorize function
// reports the shop owner, checked again after every wait.
class DeliverySettingsStore {
 public:
  using Authorize = std::function<bool()>;
  static constexpr const char* kOwnerOnly = "เจ้าของร้านเท่านั้นที่ตั้งค่าตำแหน่งร้านและเรทค่าส่งได้";
  static constexpr const char* kNotStored = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

  DeliverySettingsStore(Preferences& preferences, CloudSyncServices cloud) : preferences_(preferences), cloud_(cloud) {}

  // The cloud's rates over the device's, the pin the device's. Never fails.
  Future<DeliveryMapSettings> load(std::optional<std::string> storeId);
  // Throws StateError kOwnerOnly when authorize does not answer true, before,
  // during or after the local write (keys already written stay), and
  // StateError kNotStored when the device refuses a write; nothing is pushed
  // after either.
  Future<void> save(DeliveryMapSettings settings, Authorize authorize, std::optional<std::string> storeId);

  static std::string key(const std::string& storeId);

 private:
  DeliveryMapSettings loadLocal(const std::string& id);
  // Fails with kNotStored when the device does not keep it.
  Future<void> storeText(std::string key, std::string text);
  Future<void> saveLocal(std::string id, DeliveryMapSettings settings, Authorize authorize);
  Future<void> pushCloud(std::string id, DeliveryMapSettings settings, Authorize authorize);
  static void requireAuthorized(const Authorize& authorize);

  Preferences& preferences_;
  CloudSyncServices cloud_;
};

}  // namespace tamberlo
