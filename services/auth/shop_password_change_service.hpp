#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "services/auth/shop_password_factors.hpp"
#include "services/auth/shop_security_steps.hpp"

namespace tamberlo {

// The owner's change of the shop password, as typed on the card.
struct ShopPasswordChange {
  StoreSession session;
  std::string currentPassword;
  std::string newPassword;
  std::string confirmation;
  // The cloud's ordinary sign-in (shop code and password) goes on with it.
  bool ordinaryLogin = false;
  std::function<bool()> ownerTest;
  // Asks the owner for the PIN and code the cloud wants; none when the owner
  // cancelled.
  std::function<Future<std::optional<ShopPasswordFactors>>()> askFactors;
};

// Changes the shop password in the account's regime: checked and stored on
// this device, or by the server and then mirrored here. Never fails; it
// holds what it needs itself, so the caller may go meanwhile.
class ShopPasswordChangeService {
 public:
  explicit ShopPasswordChangeService(ShopSecurityStores stores) : stores_(stores) {}

  Future<ShopSecurityResult> change(ShopPasswordChange request) const;

 private:
  ShopSecurityStores stores_;
};

}  // namespace tamberlo
