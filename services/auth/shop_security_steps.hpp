#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"

namespace tamberlo {

// The stores a security change of the shop reads and writes.
struct ShopSecurityStores {
  ShopAuthStore& accounts;
  ShopPasswordAuthService& passwords;
  SessionPersistence& sessions;
};

// What a security change of the shop came to, with the Thai text to show
// (empty when there is nothing to say).
struct ShopSecurityResult {
  enum class Outcome {
    done,
    cancelled,  // the owner backed out; nothing changed
    stopped,    // the owner could go no further; nothing to say
    refused,    // a check before any store was asked
    failed,
  };
  Outcome outcome = Outcome::done;
  std::string message;

  bool ok() const { return outcome == Outcome::done; }
};

// The shop code of the built-in partner shop, which keeps its security on
// this device whatever the cloud says.
bool isPartnerShop(const std::string& storeId);

// A local-regime change may go ahead: the owner still acts, the account is
// there, and the cloud does not know the shop on the cloud password. Fails
// with a StateError otherwise.
Future<void> requireLegacySecurity(ShopSecurityStores s, std::optional<ShopAuthAccount> account,
                                   std::function<bool()> authorize);

// The optional changes a cloud security answer brings along to this device.
struct CloudSecurityMirror {
  std::optional<std::string> newPassword;
  std::optional<bool> newTotpEnabled;
  std::optional<std::string> newTotpSecret;
};

// Records a security change the cloud accepted: the verified session and
// then the local account. Fails with "actor_changed" when the owner, the
// cloud user, the shop or the owner row no longer match.
Future<void> saveCloudSecurity(ShopSecurityStores s, StoreSession session, ShopAuthAccount account,
                               ShopPasswordSession result, std::function<bool()> authorize,
                               CloudSecurityMirror mirror = {});

// The failure's own text for a state error, otherwise `fallback`.
std::string securityFailureText(std::exception_ptr error, const std::string& fallback);
// Whether the failure is the cloud's "the change may have gone through".
bool securityUpdateMayHaveCompleted(std::exception_ptr error);

}  // namespace tamberlo
