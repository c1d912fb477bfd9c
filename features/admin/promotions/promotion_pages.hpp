#pragma once

#include <functional>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {

// What the promotion pages reach beyond the back office's common sources.
struct PromotionPageSources {
  ShopProductPatchStore& patches;
  ReceiptCouponStore& coupons;
  // The till's categories (stored ones and those only products name).
  std::function<std::vector<Category>()> categories;
};

// Registers the promotions page and the receipt coupon settings.
void registerPromotionPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                            PromotionPageSources sources);

}  // namespace tamberlo
