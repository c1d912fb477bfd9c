#pragma once

#include <functional>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/hub/setting_checks.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/sku_promo_price_service.hpp"
#include "services/promo/promotion_store.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {

// What the promotion pages reach beyond the back office's common sources.
struct PromotionPageSources {
  // The products' own promo prices, made when the page opens.
  std::function<SkuPromoPriceService()> skuPrices;
  ReceiptCouponStore& coupons;
  // Each asked when a page opens; the store again at each use.
  std::function<PromotionStore&()> promotions;
  std::function<StateHolder<std::vector<Promotion>>&()> rules;
  std::function<StateHolder<StaffPermissionSet>&()> permissions;
  SettingChecks checks;
  Logger& logger;
  // The till's categories (stored ones and those only products name).
  std::function<std::vector<Category>()> categories;
};

// Registers the promotions page and the receipt coupon settings.
void registerPromotionPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                            PromotionPageSources sources);

}  // namespace tamberlo
