#include "features/admin/promotions/promotion_pages.hpp"

#include "features/admin/promotions/promotions_page.hpp"
#include "features/admin/promotions/settings_coupon_page.hpp"

namespace tamberlo {

void registerPromotionPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                            PromotionPageSources sources) {
  pages.use(WorkspacePage::settingsCouponPage, [base, sources](const RouteMatch&, auto) {
    return new SettingsCouponPage({.hub = base.hub,
                                   .coupons = sources.coupons,
                                   .clock = base.clock,
                                   .scheduler = base.scheduler,
                                   .back = base.routing.back});
  });
  pages.use(WorkspacePage::promotionsPage, [base, sources](const RouteMatch&, auto) {
    return new PromotionsPage({.hub = base.hub,
                               .patches = sources.patches,
                               .scheduler = base.scheduler,
                               .categories = sources.categories,
                               .push = [push = base.routing.push](const std::string& location) { push(location); },
                               .back = base.routing.back});
  });
}

}  // namespace tamberlo
