/*
 * Registers the factories that build the coupon settings page and the promotions page when their
 * routes open. Both factories hold their own copies of the two source structs, so they can run
 * long after registration returns. The coupon store and the logger are references inside those
 * copies and must outlive the registry's factories.
 */
#include "features/admin/promotions/promotion_pages.hpp"

#include "features/admin/promotions/promotions_page.hpp"
#include "features/admin/promotions/settings_coupon_page.hpp"

namespace tamberlo {

void registerPromotionPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                            PromotionPageSources sources) {
  pages.use(WorkspacePage::settingsCouponPage, [base, sources](const RouteMatch&, auto) {
    return new SettingsCouponPage({.shared = base.shared,
                                   .checks = sources.checks,
                                   .logger = sources.logger,
                                   .coupons = sources.coupons,
                                   .clock = base.clock,
                                   .scheduler = base.scheduler,
                                   .back = base.routing.back});
  });
  pages.use(WorkspacePage::promotionsPage, [base, sources](const RouteMatch&, auto) {
    // The rules, the permissions and the promo prices are asked for here, at each opening, while
    // the promotions function is handed on uncalled for the page to ask itself.
    return new PromotionsPage({.stores = {.shared = base.shared,
                                          .promotions = sources.promotions,
                                          .rules = sources.rules(),
                                          .clock = base.clock},
                               .permissions = sources.permissions(),
                               .checks = sources.checks,
                               .skuPrices = sources.skuPrices(),
                               .scheduler = base.scheduler,
                               .categories = sources.categories,
                               .push = [push = base.routing.push](const std::string& location) { push(location); },
                               .back = base.routing.back});
  });
}

}  // namespace tamberlo
