#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/settings/line_token_vault.hpp"

namespace tamberlo {

// The shop's profile: one JSON value per shop on the device, one cloud
// document `shopProfiles/{storeId}` per shop (written with merge, this store
// touching only its own fields), and the public member-branding projection
// published from it. No state in memory: every call reads afresh.
//
// The messaging-channel token never leaves the device: it lives in the
// token vault, the local JSON never holds it (one found there is moved to
// the vault), pushes write it empty and pulls keep the device's.
class ShopProfileStore {
 public:
  static constexpr const char* kCollection = "shopProfiles";
  static constexpr const char* kBrandingCollection = "shopMemberBranding";
  static constexpr const char* kCloudNotReady = "คลาวด์ยังไม่พร้อม";

  ShopProfileStore(Preferences& preferences, CloudSyncServices cloud, LineTokenVault& tokens)
      : preferences_(preferences), cloud_(cloud), tokens_(tokens) {}

  bool cloudAvailable() const { return cloud_.cloudAvailable(); }

  // The shop's stored profile with its token; nullopt when none is stored
  // or it does not decode. Never fails.
  Future<std::optional<ShopSettings>> load(std::string storeId);
  // Saves on the device, then pushes; true when the device kept it.
  Future<bool> save(ShopSettings settings, bool logoChanged = false);
  // The same over settings shared with the caller, so that pictures of a
  // megabyte are never copied on the loop; copied only when its id needs
  // normalizing or a demo shop's fields guarding.
  Future<bool> save(std::shared_ptr<const ShopSettings> settings, bool logoChanged = false);
  Future<void> pushToCloud(ShopSettings settings, bool logoChanged, bool throwOnFailure = false);
  Future<std::optional<ShopSettings>> pullFromCloud(std::string storeId, std::optional<ShopSettings> local,
                                                    bool requireCloudSuccess);
  // The profile of a signed-in shop: local, cloud or recovered.
  Future<std::optional<ShopSettings>> loadOrRecover(bool requireCloudSuccess, std::string storeName,
                                                    std::string storeId);
  // The token stored for the shop; "" when none.
  std::string storedToken(const std::string& storeId) { return tokens_.read(storeId); }

  static ShopSettings mergeCloudProfile(const nlohmann::ordered_json& json, const std::optional<ShopSettings>& local,
                                        const std::string& storeId);
  // Whether the profile holds anything worth writing to the cloud.
  static bool shouldSyncToCloud(const ShopSettings& settings);
  static std::string key(const std::string& storeId);

 private:
  Future<bool> saveLocal(ShopSettings settings);
  Future<bool> saveLocal(std::shared_ptr<const ShopSettings> settings);
  Future<void> pushToCloud(std::shared_ptr<const ShopSettings> settings, bool logoChanged, bool throwOnFailure);
  // A stored profile as read (off the loop when large): decoded over no
  // base, with the token an older version left in it and then the JSON too.
  struct StoredProfile {
    ShopSettings settings;
    std::optional<std::string> token;
    std::optional<nlohmann::ordered_json> json;
  };
  // Throws as the codec.
  static StoredProfile readStored(nlohmann::ordered_json json, const std::string& storeId);
  // With the device's token; a token found in the JSON is moved to the
  // vault first.
  Future<ShopSettings> decodeLocal(StoredProfile stored, std::string storeId);
  // A token left in the device-last copy by an older version moves to the
  // vault of its shop.
  Future<void> scrubDeviceLast();
  Future<std::optional<ShopSettings>> decodeRaw(std::string text, std::string storeId);
  bool canRecover(const std::string& text, const std::string& storeId, const std::string& name,
                  const std::string& sourceKey = "") const;
  static bool hasIdentityFields(const ShopSettings& settings);
  Future<void> publishMemberBranding(std::string storeId, std::optional<nlohmann::ordered_json> canonical);
  Future<std::optional<ShopSettings>> recover(std::string storeId, std::string name);
  std::string localNow() const;

  Preferences& preferences_;
  CloudSyncServices cloud_;
  LineTokenVault& tokens_;
};

}  // namespace tamberlo
