#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/serial_chain.hpp"
#include "domain/models/platform_admin/super_admin_session.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {

// What the session store works with.
struct SessionPersistenceContext {
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  DeviceSettingsScope& deviceScope;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
  // Starts the cloud client; true when it is usable. Never fails.
  std::function<Future<bool>()> initializeCloud;
  CloudAuth& auth;
  ShopPasswordAuthService& shopPassword;
};

// Keeps the signed-in shop session across restarts. A session opened by a
// cloud-verified owner is stored bound to that owner's uid (and, for the
// cloud shop password, to the credential version) and comes back only once
// the same owner is still signed in and the server confirms the version.
// The writes run one at a time in call order; none of the operations fails.
class SessionPersistence {
 public:
  static constexpr std::chrono::milliseconds kSignInStateLimit{5000};
  static constexpr std::chrono::milliseconds kVerifyLimit{10000};

  explicit SessionPersistence(SessionPersistenceContext context) : c_(std::move(context)) {}

  Future<void> saveShop(StoreSession session);
  // False when nothing was kept.
  Future<bool> saveVerifiedShop(StoreSession session, std::function<bool()> authorize, std::string ownerUid,
                                std::optional<std::string> serverCredentialVersion = std::nullopt);
  // The stored session, or nothing; a refused entry stays stored.
  Future<std::optional<StoreSession>> loadShop();
  Future<void> clearShop();
  Future<std::optional<SuperAdminSession>> loadSuperAdmin();

  static bool isValidCredentialVersion(const std::string& version);

 private:
  Future<void> saveShopNow(StoreSession session);
  Future<bool> saveVerifiedNow(std::string entry, std::function<bool()> authorize);
  Future<std::optional<StoreSession>> loadShopNow();
  // True when the bound entry's owner (and version) are confirmed.
  Future<bool> confirmBinding(nlohmann::ordered_json entry, std::string text, StoreSession session);
  Future<std::string> signedInUid();
  bool unchanged(const std::string& uid, const std::string& text) const;

  SessionPersistenceContext c_;
  SerialChain writes_;
};

}  // namespace tamberlo
