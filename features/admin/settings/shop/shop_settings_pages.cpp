/*
 * Registers a builder for each shop settings page; the page and its services struct are made when
 * the builder runs, not at registration. The builders keep their own copies of the sources, but
 * the reference members in those copies still point at the shared services, which must outlive the
 * registry and its pages. Sources held as functions are called inside the builders, so each
 * opening gets a current answer.
 */
#include "features/admin/settings/shop/shop_settings_pages.hpp"

#include "domain/models/common/build_settings.hpp"
#include "features/admin/settings/shop/online_order_settings_page.hpp"
#include "features/admin/settings/shop/settings_couriers_page.hpp"
#include "features/admin/settings/shop/settings_location_page.hpp"
#include "features/admin/settings/shop/settings_service_fees_page.hpp"
#include "features/admin/settings/shop/settings_shop_page.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/system/file_dialog_image_picker.hpp"

namespace tamberlo {
namespace {

void registerShopProfilePages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                              const ShopSettingsPageSources& sources) {
  // One builder serves both registrations below, so the two links can't drift apart. security()
  // runs inside it, giving each opened page newly made services.
  auto profile = [base, sources](const RouteMatch&, auto) {
    return new SettingsShopPage({.security = sources.security(),
                                 .makePicker = [](QWidget* page) -> std::unique_ptr<ImagePicker> {
                                   return std::make_unique<FileDialogImagePicker>(page);
                                 },
                                 .codec = sources.codec,
                                 .persistShopSettings =
                                     [&settings = base.settings](ShopSettings next, bool logoChanged) {
                                       return settings.persistShopSettings(std::move(next), logoChanged);
                                     },
                                 .back = base.routing.back});
  };
  pages.use(WorkspacePage::settingsShopPage, profile);
  // The old tax settings link shows the shop profile page itself.
  pages.use(WorkspacePage::settingsTaxPage, profile);
}

}  // namespace

void registerShopSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                               ShopSettingsPageSources sources) {
  registerShopProfilePages(pages, base, sources);
  // Shared by the service fees and online order pages. Each builder copies this small function,
  // but the copies refer to the same settings object, which has to live as long as they do.
  auto persist = [&settings = base.settings](ShopSettings next) {
    return settings.persistShopSettings(std::move(next));
  };
  // Pushed over the payment settings it pops; on its own it returns to the back office.
  pages.use(WorkspacePage::settingsServiceFeesPage, [base, sources, persist](const RouteMatch&, auto) {
    return new SettingsServiceFeesPage({.shared = base.shared,
                                        .checks = sources.checks,
                                        .scheduler = base.scheduler,
                                        .persistShopSettings = persist,
                                        .back = [popOrGo = base.routing.popOrGo] { popOrGo("/admin"); }});
  });
  pages.use(WorkspacePage::settingsCouriersPage, [base, sources](const RouteMatch&, auto go) {
    return new SettingsCouriersPage(
        {.shared = base.shared, .couriers = sources.couriers, .scheduler = base.scheduler, .leave = [go] {
           go("/admin");
         }});
  });
  // The return type is spelled out because the two branches return different page classes, and a
  // lambda can't deduce one type from both.
  pages.use(WorkspacePage::settingsLocationPage, [base, sources](const RouteMatch&, auto go) -> QWidget* {
    // Tested at each build and before the owner flag and location service are asked for, so a demo
    // shop gets the notice page without touching them.
    if (base.inDemoShop()) return new DemoRestrictedPage("ตำแหน่งร้านและแผนที่จริง");
    // The tile provider travels on as a reference to the function itself, so a picker opened from
    // this page calls whatever that function holds at the time.
    return new SettingsLocationPage({.shared = base.shared,
                                     .isShopOwner = sources.isShopOwner(),
                                     .checks = sources.checks,
                                     .logger = sources.logger,
                                     .delivery = sources.delivery,
                                     .scheduler = base.scheduler,
                                     .location = sources.location,
                                     .shopLocationMapTilesProvider = sources.mapTiles,
                                     .urls = sources.urls,
                                     .locationSave = sources.shopLocation(),
                                     .leave = [go] { go("/admin"); }});
  });
  pages.use(WorkspacePage::onlineOrderSettingsPage, [base, sources, persist](const RouteMatch&, auto go) -> QWidget* {
    // In the demo shop this returns before display() is called, so the customer display source
    // isn't needed there.
    if (base.inDemoShop()) return new DemoRestrictedPage("เชื่อมต่อ LINE และออเดอร์ออนไลน์");
    return new OnlineOrderSettingsPage({.shared = base.shared,
                                        .checks = sources.checks,
                                        .display = sources.display(),
                                        .scheduler = base.scheduler,
                                        .urls = sources.urls,
                                        .build = buildSettings(),
                                        .persistShopSettings = persist,
                                        .leave = [go] { go("/admin"); }});
  });
  pages.use(WorkspacePage::adminOrdersPage, [base, sources](const RouteMatch&, auto) {
    // The page gets the state holder, not a copy of the orders, so it can follow later changes.
    // The push wrapper narrows the call to a single location and ignores any result.
    return new AdminOrdersPage({.onlineOrdersProvider = sources.onlineOrders,
                                .push = [push = base.routing.push](const std::string& location) { push(location); },
                                .back = base.routing.back});
  });
}

}  // namespace tamberlo
