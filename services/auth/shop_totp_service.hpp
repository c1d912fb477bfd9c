#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "services/auth/shop_security_steps.hpp"

namespace tamberlo {

// Two-factor enrolment on this device: the owner reads the pending secret
// into an app and types back a code from it.
struct LocalTotpEnrolment {
  std::string storeId;
  std::optional<ShopAuthAccount> account;
  std::function<bool()> ownerTest;
  // Shows the pending secret; answers the code typed from it, an empty code
  // when the owner cancelled, none when the owner can go no further (the
  // pending secret then waits for the next enrolment).
  std::function<Future<std::optional<std::string>>(std::string secret)> askCode;
};

// Two-factor switched on for the signed-in shop, in the regime its account
// is on.
struct TotpEnrolment {
  std::string storeId;
  std::function<bool()> ownerTest;
  // On this device: as LocalTotpEnrolment's, with the name the owner's app
  // lists the secret under (the account's phone, else the shop code).
  std::function<Future<std::optional<std::string>>(std::string accountName, std::string secret)> askCode;
  // Through the server: opens its dialog with a fresh secret, which sends
  // it (see changeInCloud) and tells its own answers; completes when closed.
  std::function<Future<void>(ShopAuthAccount account, std::string secret)> changeInCloud;
};

// Two-factor switched off on this device with the shop password and a code.
struct LocalTotpDisable {
  std::string storeId;
  std::optional<ShopAuthAccount> account;
  std::function<bool()> ownerTest;
  std::string password;
  std::string code;
};

// Two-factor switched through the server for the cloud shop password.
struct CloudTotpChange {
  StoreSession session;
  ShopAuthAccount account;
  bool enable = false;
  std::string secret;  // the new one when enabling
  std::function<bool()> ownerTest;
  std::string password;
  std::string ownerPin;
  std::string currentCode;  // sent only while two-factor is on
  std::string newCode;
};

// The shop's two-factor sign-in, in either regime. Every call answers what
// happened and never fails; it holds what it needs itself, so the caller
// may go meanwhile.
class ShopTotpService {
 public:
  explicit ShopTotpService(ShopSecurityStores stores) : stores_(stores) {}

  // Reads the shop's account and enrols it through the server or on this
  // device; a closed server dialog answers `stopped`, having told its own.
  Future<ShopSecurityResult> enroll(TotpEnrolment request) const;
  // Begins, asks for the code, and confirms or cancels. A failure on the way
  // drops the pending secret, so no half-done enrolment is left behind.
  Future<ShopSecurityResult> enrollLocally(LocalTotpEnrolment request) const;
  // Whether a local switch-off may be offered at all.
  Future<ShopSecurityResult> checkLocalDisable(std::optional<ShopAuthAccount> account,
                                               std::function<bool()> ownerTest) const;
  Future<ShopSecurityResult> disableLocally(LocalTotpDisable request) const;
  // Asks the server, then records its answer in the session and the account.
  Future<ShopSecurityResult> changeInCloud(CloudTotpChange request) const;

 private:
  ShopSecurityStores stores_;
};

}  // namespace tamberlo
