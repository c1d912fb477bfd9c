#pragma once

#include <string>

#include "platform/time/date_time.hpp"
#include "services/auth/shop_auth_account.hpp"

namespace tamberlo {

// The accounts every device starts with: the demo shop and the partner shop.
struct ShopAccountSeeds {
  static constexpr const char* kPartnerShopName = "Kelmo";
  static constexpr const char* kPartnerEmail = "owner@kelmo.example";
  static constexpr const char* kDemoEmail = "demo@tamberlo.example";
  // A code once seeded and removed at every start. It is outside the mobile
  // form on purpose, so that it can never be a shop someone registered.
  static constexpr const char* kRetiredSeedShopCode = "0200000000";

  // Built afresh at every start; createdAt is kept from the stored one.
  static ShopAuthAccount demoAccount(const DateTime& createdAt);
  static ShopAuthAccount partnerAccount(const DateTime& createdAt);
  static std::string partnerShopCode();
};

}  // namespace tamberlo
