/*
 * Prepares the shop settings that member slips are printed with.
 */
#include "features/admin/members/member_pages_services.hpp"

#include "domain/models/shop/shop_name_rules.hpp"

namespace tamberlo {

ShopSettings memberSlipSettings(const TillSharedState& shared) {
  // A copy, so the resolved name never reaches the shared settings.
  ShopSettings settings = shared.shopSettingsProvider.value();
  const auto& session = shared.sessionProvider.value();
  settings.shopName =
      resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, settings.shopName);
  return settings;
}

}  // namespace tamberlo
