#include "app/app_composition.hpp"
#include "app/app_router.hpp"
#include "features/admin/bookkeeping/bookkeeping_pages.hpp"
#include "features/admin/catalog/catalog_pages.hpp"
#include "features/admin/contacts/contact_pages.hpp"
#include "features/admin/members/member_pages.hpp"
#include "features/admin/notifications/notification_pages.hpp"
#include "features/admin/price_tags/price_tag_pages.hpp"
#include "features/admin/promotions/promotion_pages.hpp"
#include "features/admin/reports/report_pages.hpp"
#include "features/admin/settings/devices/device_settings_pages.hpp"
#include "features/admin/settings/payments/payment_settings_pages.hpp"
#include "features/admin/settings/shop/shop_settings_pages.hpp"
#include "features/admin/shell/admin_shell_pages.hpp"
#include "features/admin/staff/staff_pages.hpp"
#include "features/admin/stock/stock_pages.hpp"
#include "features/admin/support/support_pages.hpp"
#include "features/till/history/sales_history_pages.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {

BackOfficePageSources AppComposition::backOfficeSources(AppRouter& router) {
  return {.hub = hub_,
          .scheduler = scheduler_,
          .clock = clock_,
          .fileDialogs = fileDialogs_,
          .printDialog = pdfPrintDialog_,
          .http = productImages_,
          .settings = shopSettings_.hydration(),
          .routing = router.routing()};
}

// Each feature area registers its own pages over what it reaches.
void AppComposition::registerWorkspacePages(AppRouter& router) {
  WorkspacePageRegistry& pages = router.workspacePages();
  const BackOfficePageSources base = backOfficeSources(router);
  auto reports = [this]() -> ReportDataHolders& { return reportData(); };
  router.useTillPage([this](auto go, auto push) { return buildTillPage(std::move(go), std::move(push)); });
  registerSalesHistoryPages(pages, [this] { return salesHistoryServices(); });
  router.useAdminHub(adminHubBuilder(
      {.hub = hub_,
       .pendingTillMenu = tillMenus_.pendingTillMenuProvider,
       .routing = base.routing,
       .pushAccountPrivacy = [this, go = base.routing.go](QWidget* from) { pushAccountPrivacy(from, go); },
       .signOutShop = [this] { auth_->signOut(); }}));
  registerBookkeepingPages(pages, base, reports);
  registerReportPages(pages, base, {.reports = reports, .coupons = receiptCoupons_});
  registerCatalogPages(
      pages, base,
      {.patches = auth_->patches(), .openEditor = [this](QWidget* context, std::optional<Product> product) {
         return openProductEditor(context, productEditServices(), std::move(product));
       }});
  registerStockPages(
      pages, base,
      {.patches = auth_->patches(),
       .alerts = saleCompletion_.alerts(),
       .drafts = [this]() -> ShopStockCountDraftStore& {
         if (!stockCountDrafts_)
           stockCountDrafts_ = std::make_unique<ShopStockCountDraftStore>(recordCloud(), preferences_);
         return *stockCountDrafts_;
       },
       .openProduct = [this](QWidget* context,
                             const std::string& productId) { return openShopProductEditor(context, productId); }});
  registerPriceTagPages(pages, base, {.printers = shopSettings_.printers(), .priceChecks = priceChecks_});
  registerPromotionPages(pages, base, {.patches = auth_->patches(), .coupons = receiptCoupons_, .categories = [this] {
                                         return auth_->shelf().systemCategories();
                                       }});
  registerMemberPages(pages, base, [this] { return memberPagesServices(); });
  registerContactPages(pages, base);
  registerNotificationPages(pages, base);
  registerStaffPages(pages, base,
                     {.hub = hub_, .accounts = auth_->accounts(), .passwords = shopPassword_, .sessions = sessions_});
  registerSupportPages(pages, base, [this] {
    if (!supportCloud_) supportCloud_ = std::make_unique<FirestoreSupportCloud>(cloudClient_.documents());
    return std::make_unique<SystemSupportStore>(SupportStoreParts{.preferences = preferences_,
                                                                  .fence = fence_,
                                                                  .scope = scope_,
                                                                  .cloud = *supportCloud_,
                                                                  .scheduler = scheduler_,
                                                                  .clock = clock_,
                                                                  .random = secureRandomBytes});
  });
  registerDeviceSettingsPages(
      pages, base,
      {.printers = shopSettings_.printers(), .stations = shopSettings_.stations(), .codec = auth_->photoCodec()});
  paymentSettingsRouter_ = &router;
  registerPaymentSettingsPages(pages, base,
                               [this](std::function<void()> back) { return paymentSettingsServices(std::move(back)); });
  registerShopSettingsPages(pages, base,
                            {.security = {.hub = hub_,
                                          .scheduler = scheduler_,
                                          .clock = clock_,
                                          .accounts = auth_->accounts(),
                                          .passwords = shopPassword_,
                                          .sessions = sessions_,
                                          .social = auth_->social(),
                                          .notifications = hub_.systemNotificationServiceProvider()},
                             .codec = auth_->photoCodec(),
                             .delivery = shopSettings_.delivery(),
                             .couriers = auth_->couriers(),
                             .location = deviceLocation_,
                             .mapTiles = shopLocationMapTilesProvider_,
                             .urls = urlLauncher_,
                             .onlineOrders = onlineOrders_});
}

}  // namespace tamberlo
