/*
 * Provides a scripted cloud and a scripted Google sign-in around stores that run their real code.
 * A test first registers the server functions it needs, sets the public fields that steer the
 * answers, drives a page or service, and then reads the recorded requests. The world builds one
 * set of stores and hands the same ones to each service bundle, so a change made through one is
 * seen through the others. Its futures finish only while the loop runs, which await() takes care
 * of.
 */
#pragma once
// The staff and shop-profile pages over the device's real sign-in stores:
// the local shop accounts, the cloud shop password client and the stored
// session, with the shop password's server functions played by the test.
#include <functional>
#include <string>
#include <vector>

#include "app/hub_page_parts.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/social/google_sign_in_client.hpp"
#include "platform/social/native_apple_sign_in.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/auth/social_auth_service.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "services/staff/staff_save_service.hpp"
#include "tests/support/share_page_world.hpp"

namespace tamberlo::testing {

// The server side of the shop password as a test plays it: every request is
// recorded, and a function not served answers as one that does not exist.
class ShopPasswordServer {
 public:
  // One fixed version goes into both the principal and the replies, so the two always agree.
  static constexpr const char* kVersion = "0f8fad5b-d9cb-469f-a165-70867728950e";

  // Keeps a reference to the store, and the registered functions capture this object, so both must
  // live as long as calls may come in.
  ShopPasswordServer(EmbeddedCloudStore& store, std::string shop) : store_(store), shop_(std::move(shop)) {}

  // Uses the service's own derivation, so the reply carries the uid the client would work out for
  // this shop and version.
  std::string principal() const { return ShopPasswordAuthService::principalUid(shop_, kVersion); }

  // What a good answer of the security functions carries.
  CloudMap sessionReply() const {
    // totpEnabled and ownerStaffId are read when the reply is made, so a test can change them
    // after registering the functions.
    return {{"storeId", shop_},
            {"principalUid", principal()},
            {"credentialVersion", kVersion},
            {"totpEnabled", totpEnabled},
            {"profile", CloudMap{{"shopName", "ร้านป้าแดง"}, {"ownerName", "เจ้าของ"}}},
            {"ownerStaff", CloudMap{{"id", ownerStaffId}, {"name", "เจ้าของ"}}}};
  }

  // The enrolled answer is fixed at registration, unlike the fields of this class, which are read
  // at each call.
  void serveMode(bool enrolled) {
    store_.callables().add("getShopPasswordMode", [this, enrolled](const CloudMap& request, const CallableCaller&) {
      requests.emplace_back("getShopPasswordMode", request);
      return Future<CloudMap>::value(CloudMap{{"storeId", shop_}, {"cloudPasswordEnabled", enrolled}});
    });
  }
  // updateShopPasswordSecurity answers with `change` applied, or fails with
  // `failWith` when that is set.
  void serveUpdate(std::function<void(CloudMap&)> change = {}) {
    store_.callables().add("updateShopPasswordSecurity",
                           [this, change](const CloudMap& request, const CallableCaller&) {
                             // Recorded before the refusal check, so refused requests show up in
                             // requestsTo() as well.
                             requests.emplace_back("updateShopPasswordSecurity", request);
                             if (!failWith.empty()) return refusal();
                             CloudMap reply = sessionReply();
                             if (const auto mode = request.find("loginMode"); mode != request.end())
                               reply["loginMode"] = mode->second;
                             // The request overrides the default: with totpEnabled false, a
                             // newTotp whose enabled is true answers true. The field itself is not
                             // changed.
                             if (const auto totp = request.find("newTotp"); totp != request.end()) {
                               reply["totpEnabled"] = totp->second.asMap().at("enabled");
                             }
                             reply["customToken"] = store_.users().mintCustomToken(principal());
                             // Runs last, so a test can overwrite or remove any part of the reply,
                             // the token included.
                             if (change) change(reply);
                             // Kept for the session check below, which repeats the last good
                             // answer. A refused update leaves the earlier one in place.
                             answered = reply;
                             return Future<CloudMap>::value(reply);
                           });
    // Before any successful update the plain session reply is given. These calls are not recorded
    // and failWith does not touch them.
    store_.callables().add("verifyShopPasswordSession", [this](const CloudMap&, const CallableCaller&) {
      CloudMap reply = answered.empty() ? sessionReply() : answered;
      // The token belongs to the update's answer only; the check returns the session data without
      // it.
      reply.erase("customToken");
      return Future<CloudMap>::value(reply);
    });
  }
  // Answers with enrollUid exactly as the test set it, not with principal(), so a test decides
  // which account the enrollment names.
  void serveEnroll() {
    store_.callables().add("enrollShopPassword", [this](const CloudMap& request, const CallableCaller&) {
      requests.emplace_back("enrollShopPassword", request);
      if (!failWith.empty()) return refusal();
      return Future<CloudMap>::value(CloudMap{{"status", "enrolled"},
                                              {"storeId", shop_},
                                              {"principalUid", enrollUid},
                                              {"credentialVersion", kVersion},
                                              {"totpEnabled", totpEnabled},
                                              {"loginMode", "password_pin"}});
    });
  }
  // Copies the requests of one function in the order they came; none gives an empty list.
  std::vector<CloudMap> requestsTo(const std::string& function) const {
    std::vector<CloudMap> found;
    for (const auto& [name, request] : requests) {
      if (name == function) found.push_back(request);
    }
    return found;
  }

  // A refusal whose reason is `failWith`.
  Future<CloudMap> refusal() const {
    return Future<CloudMap>::failed(CloudException("failed-precondition", "refused", CloudMap{{"reason", failWith}}));
  }

  bool totpEnabled = false;
  std::string ownerStaffId = "st_owner";
  // Empty means success. Any other text makes updates and enrollments fail with it as the reason,
  // until it is cleared.
  std::string failWith;
  std::string enrollUid;
  std::vector<std::pair<std::string, CloudMap>> requests;

 private:
  EmbeddedCloudStore& store_;
  std::string shop_;
  CloudMap answered;
};

// Google as a test plays it: signs the device in as `next`, or cancels
// when there is none.
class ScriptedGoogleSignIn : public GoogleSignInClient {
 public:
  ScriptedGoogleSignIn(EmbeddedCloudStore& store, CloudAuth& auth) : store_(store), auth_(auth) {}

  Future<void> initialize() override { return Future<void>::done(); }
  // Counts the call first, then decides in a fixed order: likeThePlatform wins over hold, and only
  // without either is next used at once.
  Future<CloudUser> authenticate() override {
    ++calls;
    // The program's own flow, which this platform's authentication refuses.
    if (likeThePlatform) return CloudGoogleSignIn(auth_).authenticate();
    if (hold) {
      // Makes a new promise for each held call, so release() answers the latest one.
      held.emplace();
      return held->future();
    }
    return authenticateNow();
  }
  Future<CloudUser> authenticateNow() {
    if (!next) return Future<CloudUser>::failed(CloudException("canceled", "closed"));
    // The user record goes in before its token is minted, so the account exists with its details
    // when the token is used.
    store_.users().put(*next);
    return auth_.signInWithCustomToken(store_.users().mintCustomToken(next->uid));
  }

  // Signs `next` in now and answers the held sign-in.
  void release() {
    // Needs an earlier authenticate() with hold set, as held is empty until then, and a user in
    // next, because the callback passes on a successful result.
    Future<CloudUser> signedIn = authenticateNow();
    // The callback owns a copy of the promise, so it does not depend on held once it is set up.
    signedIn.onComplete([promise = *held](const Future<CloudUser>& done) { promise.setValue(done.get()); });
  }

  std::optional<EmbeddedUserRecord> next;
  bool likeThePlatform = false;
  bool hold = false;  // the sign-in waits until release()
  std::optional<Promise<CloudUser>> held;
  int calls = 0;

 private:
  EmbeddedCloudStore& store_;
  CloudAuth& auth_;
};

// The page world with the device's sign-in stores over its first device.
class ShopSecurityWorld : public SharePageWorld {
 public:
  explicit ShopSecurityWorld(QSize size = {1280, 720}) : SharePageWorld(size) {}

  // Signs the device in to the cloud as `uid`, as a shop-password sign-in
  // left it.
  void signInToCloud(const std::string& uid) {
    // Goes through a custom token of the embedded cloud, so the client's auth ends up with a real
    // signed-in user and no password step.
    Future<CloudUser> signedIn = cloud.a.client.auth().signInWithCustomToken(cloud.cloud.users().mintCustomToken(uid));
    runUntil([&] { return signedIn.isDone(); });
  }
  template <class T>
  T await(Future<T> future) {
    // Runs the world's loop until the future is done and only then takes its result, so the caller
    // can write asynchronous steps in sequence.
    runUntil([&] { return future.isDone(); });
    return future.get();
  }

  // The declaration order of the members from here on matters, since each is built from earlier
  // ones: the folder feeds the protector and the accounts file, the password service feeds the
  // sessions, and the Google and Apple clients feed the social service.
  TempFolder folder;
  SecretProtector protector{AppSupportDirectory(folder.path())};
  DeviceSettingsScope deviceScope;
  // The shop accounts in a file of their own, as on a till.
  std::string accountsFile = (folder.path() / "accounts.sqlite").string();
  std::unique_ptr<SqlitePreferences> accountPreferences = std::make_unique<SqlitePreferences>(accountsFile);
  // Uses its own preferences file but shares the fence and scope of the first device with the
  // session store.
  ShopAuthStore accounts{*accountPreferences, cloud.a.fence, cloud.a.scope, protector, cloud.clock};
  ShopPasswordAuthService passwords{
      ShopPasswordAuthService::cloudSteps(cloud.a.client.auth(), cloud.a.client.functions()), cloud.a.scope,
      harness.scheduler()};
  // The embedded cloud needs no start-up, so initialization answers true at once. The password
  // service given here is the same object the pages use.
  SessionPersistence sessions{{.preferences = cloud.a.preferences,
                               .fence = cloud.a.fence,
                               .deviceScope = deviceScope,
                               .scheduler = harness.scheduler(),
                               .clock = cloud.clock,
                               .logger = logger,
                               .initializeCloud = [] { return Future<bool>::value(true); },
                               .auth = cloud.a.client.auth(),
                               .shopPassword = passwords}};
  ShopPasswordServer server{cloud.cloud, kShop};
  ScriptedGoogleSignIn google{cloud.cloud, cloud.a.client.auth()};
  UnavailableAppleSignIn apple;
  SocialAuthService social{{.auth = cloud.a.client.auth(),
                            .google = google,
                            .apple = apple,
                            .logger = logger,
                            .random = secureRandomBytes,
                            .webBackOfficeHost = "tamberlo.web.app"}};

  // Each call makes a new bundle over the same stores, so pages opened one after another see each
  // other's changes. The two-step and password-change services get the same three stores as the
  // page itself.
  ShopSecurityServices security() {
    return {.shared = hub,
            .isShopOwner = hub.isShopOwnerProvider(),
            .staff = hub.staffStoreProvider(),
            .checks = settingChecksOver(hub),
            .scheduler = harness.scheduler(),
            .clock = cloud.clock,
            .accounts = accounts,
            .passwords = passwords,
            .sessions = sessions,
            .social = social,
            .notifications = hub.systemNotificationServiceProvider(),
            .totp = ShopTotpService(stores()),
            .passwordChange = ShopPasswordChangeService(stores())};
  }
  // Permissions, ownership and the staff store are looked up when the service asks, so a sign-in
  // after this call still counts. The test supplies the step that saves the session and can watch
  // it or make it fail.
  StaffSaveService staffSave(std::function<Future<void>(StoreSession)> saveShopSession) {
    return StaffSaveService({.staff = [this]() -> StaffStore& { return hub.staffStoreProvider(); },
                             .session = hub.sessionProvider,
                             .permissions = [this] { return hub.staffPermissionsProvider().value(); },
                             .isShopOwner = [this] { return hub.isShopOwnerProvider().value(); },
                             .saveShopSession = std::move(saveShopSession),
                             .accounts = accounts,
                             .passwords = passwords,
                             .sessions = sessions});
  }
  ShopSecurityStores stores() { return {.accounts = accounts, .passwords = passwords, .sessions = sessions}; }
};

}  // namespace tamberlo::testing
