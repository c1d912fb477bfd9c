#include "features/admin/members/member_pages_services.hpp"

#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

ShopSettings memberSlipSettings(TillProviders& hub) {
  ShopSettings settings = hub.shopSettingsProvider.value();
  const auto& session = hub.sessionProvider.value();
  settings.shopName =
      resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, settings.shopName);
  return settings;
}

}  // namespace tamberlo
