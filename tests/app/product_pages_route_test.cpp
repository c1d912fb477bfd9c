/*
 * Resolves admin product locations as the running program does and checks which page is mounted
 * for whom. open() clears the navigator, fills a route context with the world's page builders,
 * resolves the location against the current session and permissions, and mounts the result. A test
 * that needs another user must therefore change the session before it calls open().
 */
#include <gtest/gtest.h>

#include "app/route_pages.hpp"
#include "core/router/location_resolver.hpp"
#include "tests/features/admin/product_pages_world.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

using testing::ProductPagesWorld;

class ProductPagesRouteTest : public ::testing::Test {
 protected:
  // The page the router shows for a location, built from the workspace table.
  QWidget* open(const std::string& location) {
    while (world.harness.navigator().depth() > 0) world.harness.navigator().remove(world.harness.navigator().top());
    // Only go is recorded here, in gone. A push made through this context is dropped, while the
    // hub page's own pushes are recorded by the world.
    RoutePageContext context{.urlLauncher = launcher,
                             .go = [this](const std::string& l) { gone.push_back(l); },
                             .push = [](const std::string&, QVariant) {},
                             .back = [] {}};
    // Each builder is copied into its lambda, so it stays usable after this loop. The route match
    // and the navigation callback are ignored because the world has already wired its pages.
    for (auto& [name, build] : world.builders(world.a)) {
      context.workspacePages.use(
          requireWorkspacePage(name),
          [build](const RouteMatch&, std::function<void(const std::string&)>) { return build(); });
    }
    // The resolver may redirect, so the result is kept for tests to see where the location really
    // led.
    resolved = resolveLocation(location, RedirectState{world.a.hub.sessionProvider.value(),
                                                       world.a.hub.staffPermissionsProvider().value(), true});
    QWidget* page = routePage(*resolved, {}, context);
    world.harness.mount(page);
    world.settleFor(5);
    return page;
  }

  ProductPagesWorld world;
  QtUrlLauncher launcher;
  std::optional<ResolvedLocation> resolved;
  std::vector<std::string> gone;
};

TEST_F(ProductPagesRouteTest, TheThreeRoutesShowTheirPagesAndTheHubTilesPushTheRest) {
  open("/admin/products");
  ASSERT_TRUE(world.harness.window().findChild<ProductsStockHubPage*>());
  world.click("products_hub_tile_/admin/products/list");
  // The tile's push is recorded and not followed, which is why the list page is then opened by its
  // own location.
  EXPECT_EQ(world.pushed, (std::vector<std::string>{"/admin/products/list"}));
  open("/admin/products/list");
  EXPECT_TRUE(world.harness.window().findChild<AdminProductsPage*>());
  open("/admin/stock-withdraw");
  EXPECT_TRUE(world.harness.window().findChild<AdminStockWithdrawPage*>());
}

TEST_F(ProductPagesRouteTest, StaffWithoutTheProductsRightLandOnTheTill) {
  // A cashier with an empty permission set replaces the session the world started with.
  world.a.hub.sessionProvider.set(StoreSession{.storeId = testing::kProductShop,
                                               .staffId = "st_2",
                                               .staffName = "บี",
                                               .staffRole = StaffRole::cashier,
                                               .permissions = StaffPermissionSet{}});
  for (const char* location : {"/admin/products", "/admin/products/list", "/admin/stock-withdraw"}) {
    open(location);
    EXPECT_EQ(resolved->location.path, "/till") << location;
    // open() removes the earlier pages, so a page found here could only come from this location.
    EXPECT_FALSE(world.harness.window().findChild<AdminProductsPage*>());
  }
}

}  // namespace
}  // namespace tamberlo
