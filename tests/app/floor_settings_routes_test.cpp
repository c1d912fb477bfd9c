/*
 * Checks which floor settings pages a staff member can reach, with the real router and real pages
 * over one hub. The fixture registers a builder for each page and puts plain labels in place of
 * the till and the hub around the settings. A test signs somebody in, opens a location and
 * compares the class of the page shown; a location that is refused ends on the till. Session and
 * permissions are read from the hub, so signing in again changes the rights under the same router.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/app_router.hpp"
#include "app/hub_page_parts.hpp"
#include "features/admin/settings/devices/settings_customer_display_page.hpp"
#include "features/admin/settings/devices/settings_sound_page.hpp"
#include "features/admin/settings/shop/online_order_settings_page.hpp"
#include "features/admin/settings/shop/settings_couriers_page.hpp"
#include "features/admin/settings/shop/settings_location_page.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "tests/features/admin/shop_location_world.hpp"

namespace tamberlo::testing {
namespace {

// Answers at once with no picture, as when the user cancels, so the display settings page can be
// built without a file dialog.
class NoPictures : public ImagePicker {
 public:
  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest&) override {
    return Future<std::optional<ImageBytes>>::value(std::nullopt);
  }
};

// The router over the floor settings' routes, each building its real page
// over one till's hub, as the signed-in staff member's rights allow.
class FloorSettingsRoutesTest : public ::testing::Test {
 protected:
  FloorSettingsRoutesTest() {
    ShopServicesComposition& hub = w.share.hub;
    // The router takes the catalogue's ready state as one of its inputs, so it is set before the
    // router exists.
    hub.catalog.catalogReadyProvider.set(true);
    RouterInputs inputs{hub.sessionProvider, hub.staffPermissionsProvider(), hub.catalog.catalogReadyProvider};
    router = w.share.harness.mount(new AppRouter(w.share.harness.scheduler(), inputs, w.urls, "/till"));
    router->useTillPage([](auto, auto) {
      auto* till = new QLabel("till");
      // The name lets open() tell this label from a real page.
      till->setObjectName("fake_till");
      return till;
    });
    // Returns the detail page itself instead of wrapping it, so that router->page() gives the
    // settings page whose class open() reads.
    router->useAdminHub([](QWidget* detail, const std::string&) { return detail ? detail : new QLabel("hub"); });
    // Puts the new settings straight into the hub and reports success, with no storage behind it.
    const auto persist = [this](ShopSettings next) {
      w.share.hub.shopSettingsProvider.set(next);
      return Future<bool>::value(true);
    };
    // Reads the router member only when it is called, so it follows the same navigation as the
    // tests.
    const auto leave = [this] { router->go("/admin"); };
    router->useWorkspacePage(WorkspacePage::settingsLocationPage,
                             [this](const RouteMatch&, auto) { return new SettingsLocationPage(w.services()); });
    router->useWorkspacePage(WorkspacePage::settingsCouriersPage, [this, leave](const RouteMatch&, auto) {
      return new SettingsCouriersPage(
          {.shared = w.share.hub, .couriers = couriers, .scheduler = w.share.harness.scheduler(), .leave = leave});
    });
    router->useWorkspacePage(WorkspacePage::settingsSoundPage, [this, leave](const RouteMatch&, auto) {
      return new SettingsSoundPage({.settings = w.share.hub.soundSettingsProvider(),
                                    .sounds = w.share.hub.posSoundServiceProvider(),
                                    .leave = leave});
    });
    router->useWorkspacePage(
        WorkspacePage::settingsCustomerDisplayPage, [this, persist, leave](const RouteMatch&, auto) {
          return new SettingsCustomerDisplayPage(
              {.shared = w.share.hub,
               .checks = settingChecksOver(w.share.hub),
               .makePicker = [](QWidget*) -> std::unique_ptr<ImagePicker> { return std::make_unique<NoPictures>(); },
               .codec = codec,
               .persistShopSettings = persist,
               .leave = leave});
        });
    router->useWorkspacePage(WorkspacePage::onlineOrderSettingsPage, [this, persist, leave](const RouteMatch&, auto) {
      return new OnlineOrderSettingsPage({.shared = w.share.hub,
                                          .checks = settingChecksOver(w.share.hub),
                                          .display = w.share.hub.customerDisplayBridgeProvider(),
                                          .scheduler = w.share.harness.scheduler(),
                                          .urls = w.urls,
                                          .build = BuildSettings{},
                                          .persistShopSettings = persist,
                                          .leave = leave});
    });
  }
  // Replaces the whole session, so nothing of the previous staff member's role or rights stays.
  // Every role but the cashier counts as admin, and only the owner gets the first staff id.
  void signIn(StaffRole role, std::optional<StaffPermissionSet> permissions) {
    w.share.hub.sessionProvider.set(StoreSession{.storeId = SharePageWorld::kShop,
                                                 .storeName = "ร้านป้าแดง",
                                                 .staffId = role == StaffRole::owner ? "st_1" : "st_2",
                                                 .staffName = "แก้ว",
                                                 .isAdmin = role != StaffRole::cashier,
                                                 .staffRole = role,
                                                 .permissions = permissions});
    // Lets the router react to the new session before a location is opened.
    w.share.harness.settle();
  }
  // The page the location shows: its class, or the till.
  std::string open(const std::string& location) {
    // Empty when the router has no page, so a failed comparison shows that case apart from the
    // till.
    router->go(location);
    w.settle();
    QWidget* page = router->page();
    if (!page) return "";
    if (page->objectName() == "fake_till") return "till";
    const std::string name = page->metaObject()->className();
    // Cuts the namespace off: "tamberlo::SettingsSoundPage" becomes "SettingsSoundPage". For a
    // name without a colon, rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    return name.substr(name.rfind(':') + 1);
  }

  // Declared first because the courier store and the codec are built from its parts; it is also
  // destroyed last.
  ShopLocationWorld w;
  DeliveryCourierStore couriers{w.share.cloud.a.preferences, w.share.cloud.a.fence, w.share.cloud.a.listSync,
                                w.share.cloud.clock, w.share.logger};
  ProductImageCodec codec{w.share.harness.scheduler()};
  AppRouter* router = nullptr;
};

// Absent permissions and an explicit set differ: a cashier with none recorded reaches all five
// pages, while one with a set reaches only what it grants. The right to sell opens none of them,
// and the display right opens just the display page.
TEST_F(FloorSettingsRoutesTest, EachStaffMemberReachesThePagesTheirRightsAllow) {
  const struct {
    const char* who;
    StaffRole role;
    std::optional<StaffPermissionSet> permissions;
    const char* location;
    const char* couriers;
    const char* sound;
    const char* display;
    const char* orders;
  } rows[] = {
      {"owner", StaffRole::owner, std::nullopt, "SettingsLocationPage", "SettingsCouriersPage", "SettingsSoundPage",
       "SettingsCustomerDisplayPage", "OnlineOrderSettingsPage"},
      {"manager", StaffRole::admin, allStaffPermissions(), "SettingsLocationPage", "SettingsCouriersPage",
       "SettingsSoundPage", "SettingsCustomerDisplayPage", "OnlineOrderSettingsPage"},
      {"cashier", StaffRole::cashier, std::nullopt, "SettingsLocationPage", "SettingsCouriersPage", "SettingsSoundPage",
       "SettingsCustomerDisplayPage", "OnlineOrderSettingsPage"},
      {"cashier with sales only", StaffRole::cashier, StaffPermissionSet{StaffPermission::sell}, "till", "till", "till",
       "till", "till"},
      {"cashier with the display only", StaffRole::cashier, StaffPermissionSet{StaffPermission::customerDisplay},
       "till", "till", "till", "SettingsCustomerDisplayPage", "till"},
  };
  // One router serves all the rows, so each sign-in must also undo what the row before it was
  // allowed.
  for (const auto& row : rows) {
    signIn(row.role, row.permissions);
    EXPECT_EQ(open("/admin/settings/location"), row.location) << row.who;
    if (std::string(row.location) != "till") {
      // Reaching the page is not the same as changing it: the manager and the cashier see a notice
      // where the owner has the button that opens the map.
      const bool owner = row.role == StaffRole::owner;
      EXPECT_EQ(w.visible("shop_location_open_map") != nullptr, owner) << row.who;
      EXPECT_EQ(w.visible("location_owner_settings_notice") != nullptr, !owner) << row.who;
    }
    EXPECT_EQ(open("/admin/settings/couriers"), row.couriers) << row.who;
    EXPECT_EQ(open("/admin/settings/sound"), row.sound) << row.who;
    EXPECT_EQ(open("/admin/settings/customer-display"), row.display) << row.who;
    EXPECT_EQ(open("/admin/settings/online-orders"), row.orders) << row.who;
    // The token field exists only on the page itself, so rows that end on the till are skipped.
    if (std::string(row.orders) != "till") {
      QLineEdit* token = w.visible<QLineEdit>("online_orders_token");
      // The field must be visible to everyone who reaches the page, and a missing one stops the
      // test before it is used below.
      ASSERT_TRUE(token) << row.who;
      EXPECT_EQ(token->isEnabled(), row.role == StaffRole::owner) << row.who << ": the token is the owner's";
    }
  }
}

}  // namespace
}  // namespace tamberlo::testing
