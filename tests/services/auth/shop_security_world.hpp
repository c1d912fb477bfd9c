/*
 * Sets up device, account store, cloud and session objects that share one manual loop, so that the
 * services changing a shop's password or two-factor setting can run in memory. A test registers a
 * local shop or remembers a cloud one, builds its service from stores(), and takes results through
 * settled(). Calls to the shop password's server are logged by name and then passed to a
 * replaceable function. The cloud account and the played sign-in use the same principal, so they
 * agree about who is signed in.
 */
#pragma once
// The stores a security change of the shop works on, over a device in
// memory; the shop password's server is played by `answer`.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/log/memory_logger.hpp"
#include "services/auth/shop_security_steps.hpp"
#include "services/auth/totp.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo::auth_test {

// Several members hold lambdas that capture this object, so it has to stay where it was
// constructed. Declaration order matters as well: the loop and the device come before what is
// built on them, and the sessions come last.
class ShopSecurityWorld {
 public:
  static constexpr const char* kLocalShop = "0891112222";
  static constexpr const char* kCloudShop = "0893334444";
  static constexpr const char* kPassword = "secret1";
  static constexpr const char* kVersion = "0f8fad5b-d9cb-469f-a165-70867728950e";

  // Loads the account store before a test can register or look up a shop.
  ShopSecurityWorld() { valueOf(accounts->hydrate()); }

  // A shop registered on this device alone, with password kPassword.
  void registerLocalShop() {
    // The phone doubles as the shop's store id, which is why account() finds this shop by default.
    valueOf(accounts->registerShop({.email = "owner@shop.co",
                                    .ownerName = "สมชาย",
                                    .ownerPin = "1234",
                                    .password = kPassword,
                                    .phone = kLocalShop,
                                    .shopName = "ร้านสมชาย"}));
  }
  // A shop on the cloud password, as a sign-in with it left the device.
  void rememberCloudShop(bool totp = false) {
    // Finishes work that is already queued before the new session is remembered; the second run
    // then completes the remembering itself.
    loop.runUntilIdle();
    Future<ShopAuthAccount> remembering = accounts->rememberPasswordSession(
        [] { return true; }, {.storeId = kCloudShop,
                              .principalUid = ShopPasswordAuthService::principalUid(kCloudShop, kVersion),
                              .credentialVersion = kVersion,
                              .totpEnabled = totp});
    loop.runUntilIdle();
    valueOf(remembering);
  }
  std::optional<ShopAuthAccount> account(const std::string& code = kLocalShop) const {
    return accounts->byStoreId(code);
  }
  static std::string principal() { return ShopPasswordAuthService::principalUid(kCloudShop, kVersion); }
  // Returns the value itself, so a service under test is expected to report its failures inside
  // the result and not through the future.
  template <class T>
  T settled(Future<T> future) {
    loop.runUntilIdle();
    return valueOf(future);
  }
  std::string currentCode(const std::string& secret) const {
    // Turns microseconds into seconds and then into 30-second steps, dropping remainders:
    // 95,000,000 microseconds are 95 seconds, which is step 3. The code is right only for the step
    // the device clock is in.
    const int64_t step = device.clock.now().microsecondsSinceEpoch() / 1000000 / 30;
    return Totp::hotp(Totp::base32Decode(secret), static_cast<uint64_t>(step));
  }
  ShopSecurityStores stores() { return {.accounts = *accounts, .passwords = passwords, .sessions = sessions}; }

  // What the server answers a call; fails as an unknown function by default.
  std::function<Future<CloudMap>(const std::string& function, const CloudMap& request)> answer = [](const std::string&,
                                                                                                    const CloudMap&) {
    return Future<CloudMap>::failed(CloudException("not-found", "no such function"));
  };
  // Names of the functions called, in order, including calls that were then refused. An empty list
  // shows that nothing was sent.
  std::vector<std::string> called;

  ManualScheduler loop;
  Device device;
  std::unique_ptr<ShopAuthStore> accounts = device.newStore();
  EmbeddedCloudStore cloud{loop};
  EmbeddedCloudClient client{cloud};
  // Only the call step can be varied by a test. Sign-out does nothing here, so the current uid
  // remains the principal even afterwards.
  ShopPasswordAuthService passwords{
      {.call =
           [this](const std::string& function, CloudMap request) {
             // Logged before the answer is made, so a failing answer still counts as a call. The
             // answer function is looked up at each call and may be replaced between calls.
             called.push_back(function);
             return answer(function, request);
           },
       .signInWithCustomToken =
           [](const std::string&) { return Future<std::optional<std::string>>::value(principal()); },
       .currentUid = [] { return principal(); },
       .signOut = [] { return Future<void>::done(); },
       .identity = [] { return Future<std::optional<ShopPasswordIdentity>>::value(std::nullopt); },
       .watchUid = [](auto, auto) { return Subscription(); }},
      device.scope,
      loop};
  DeviceSettingsScope deviceScope;
  MemoryLogger logger;
  SessionPersistence sessions{{.preferences = device.preferences,
                               .fence = device.fence,
                               .deviceScope = deviceScope,
                               .scheduler = loop,
                               .clock = device.clock,
                               .logger = logger,
                               .initializeCloud = [] { return Future<bool>::value(true); },
                               .auth = client.auth(),
                               .shopPassword = passwords}};
};

// A cloud refusal whose reason is `reason`.
inline Future<CloudMap> refusedWith(const std::string& reason) {
  // The cloud code is the same for every reason, so what a service shows can depend only on the
  // reason in the details.
  return Future<CloudMap>::failed(CloudException("failed-precondition", "refused", CloudMap{{"reason", reason}}));
}

}  // namespace tamberlo::auth_test
