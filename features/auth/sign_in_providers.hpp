#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/auth/social_auth_service.hpp"

namespace tamberlo {

// Loads the server-confirmed staff roster of a shop code (a JSON object, or
// none).
using VerifiedOwnerRosterLoader = std::function<Future<std::optional<nlohmann::ordered_json>>(std::string shopCode)>;

// The state holders through which screens reach the sign-in services; each
// service is the one of the process.
struct SignInProviders {
  ShopAuthStore& shopAuthStoreProvider;
  ShopPasswordAuthService& shopPasswordAuthServiceProvider;
  // Bound to the application's cloud authentication.
  SocialAuthService& socialAuthServiceProvider;
  // The uid of the user signed in to the cloud; empty when none.
  std::function<std::string()> currentFirebaseOwnerUidProvider;
  // None in this system.
  std::optional<VerifiedOwnerRosterLoader> verifiedOwnerRosterLoaderProvider;
};

}  // namespace tamberlo
