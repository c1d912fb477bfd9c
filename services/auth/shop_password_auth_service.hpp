#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/cloud/cloud_functions.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/state/subscription.hpp"
#include "services/auth/shop_password_auth_exception.hpp"
#include "services/auth/shop_password_session.hpp"

namespace tamberlo {

// What the service needs of the cloud, one step each, so that a test can
// stand in for any of them.
struct ShopPasswordSteps {
  std::function<Future<CloudMap>(const std::string& function, CloudMap request)> call;
  // The new user's uid, or nothing.
  std::function<Future<std::optional<std::string>>(const std::string& token)> signInWithCustomToken;
  // Empty when nobody is signed in.
  std::function<std::string()> currentUid;
  std::function<Future<void>()> signOut;
  std::function<Future<std::optional<ShopPasswordIdentity>>()> identity;
  // Every change of the signed-in uid (empty when signed out); onError for
  // an error of the stream.
  std::function<Subscription(std::function<void(const std::string&)> onUid, std::function<void()> onError)> watchUid;
};

// Extra changes of a security update; each is sent only when given.
struct ShopPasswordSecurityChanges {
  std::optional<std::string> newPassword;
  std::optional<std::string> newOwnerPin;
  std::optional<CloudMap> newTotp;
  std::optional<ShopPasswordLoginMode> loginMode;
};

// The client of the cloud shop password: asks the server's functions, and
// turns a good answer into the signed-in password principal of the shop by
// the custom token it carries, confirmed by the server once more. Every
// failure is a ShopPasswordAuthException. Keeps nothing on the device.
class ShopPasswordAuthService {
 public:
  // The caller's page is still shown and the same owner acts.
  using Authorize = std::function<bool()>;

  ShopPasswordAuthService(ShopPasswordSteps steps, LocalShopCloudScope& scope, Scheduler& scheduler)
      : steps_(std::move(steps)), scope_(scope), scheduler_(scheduler) {}

  // The service over the cloud authentication and functions.
  static ShopPasswordSteps cloudSteps(CloudAuth& auth, CloudFunctions& functions);

  // "shop_" + 20 hex digits of the shop code's SHA-256 + "_" + the version
  // without dashes.
  static std::string principalUid(const std::string& storeId, const std::string& version);

  Future<ShopPasswordSession> signIn(Authorize authorize, std::string password, std::string storeId,
                                     std::optional<std::string> ownerPin = std::nullopt,
                                     std::optional<std::string> totpCode = std::nullopt);
  Future<bool> isEnrolled(std::string storeId);
  Future<ShopPasswordEnrollment> enroll(Authorize authorize, std::string operationId, std::string ownerPin,
                                        std::string ownerStaffId, std::string ownerStaffName, std::string password,
                                        std::string storeId, CloudMap totp);
  Future<ShopPasswordSession> updateSecurity(Authorize authorize, std::string currentPassword, std::string ownerPin,
                                             std::string storeId, std::optional<std::string> totpCode,
                                             ShopPasswordSecurityChanges changes = {});
  Future<ShopPasswordSession> verifySession(std::string storeId, std::string credentialVersion);
  // Signs out another shop's password principal before a local password
  // login; true when it did, false when there was nothing to clear.
  Future<bool> prepareLegacyLogin(Authorize authorize, std::string storeId);

  std::string currentUid() const { return steps_.currentUid(); }

 private:
  struct TokenStep;
  struct LegacyStep;

  Future<CloudMap> request(std::string function, CloudMap data);
  Future<ShopPasswordSession> acceptToken(CloudMap reply, std::string storeId, uint64_t attempt, Authorize authorize,
                                          std::string notedUid);
  Future<ShopPasswordSession> acceptTokenNow(ShopPasswordSession pending, std::string token, std::string storeId,
                                             uint64_t attempt, Authorize authorize, std::string notedUid);
  Future<bool> prepareLegacyLoginNow(std::string storeId, uint64_t attempt, Authorize authorize, std::string notedUid);
  static bool holds(const Authorize& authorize) { return !authorize || authorize(); }

  ShopPasswordSteps steps_;
  LocalShopCloudScope& scope_;
  Scheduler& scheduler_;
  uint64_t attempts_ = 0;
  SerialChain authChain_;
};

}  // namespace tamberlo
