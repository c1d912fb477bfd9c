/*
 * Follows a price change from the pencil on a till card, through the back office editor, to the
 * catalog the shelf reads. The test builds the editor's save and archive services over the same
 * hub as the till, and puts them behind the page's product edit opener. It then double-clicks the
 * pencil, types a price, saves, and turns the loops until the editor has closed.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/product_edit_page.hpp"
#include "features/till/parts/till_pencil_button.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/media/product_image_codec.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;

// The till's product card opens the back office's editor through its opener;
// a save there changes the product the shelf shows.
TEST(TillShelfProductEditTest, TheCardsPencilOpensTheEditorAndASaveReachesTheShelf) {
  // Declared first because the stores, alerts and codec below are built from its parts and must be
  // destroyed before it.
  TillPageWorld world;
  DurableTextStore durable(world.prefs, world.fence.fence);
  ShopProductPatchStore patches(world.cloud.a.till.services(), durable, world.prefs);
  // Session, catalog and stock are passed as functions, so they are looked up when needed and not
  // fixed at this point.
  InventoryAlerts alerts({.session = [&] { return world.hub.sessionProvider.value(); },
                          .catalog = [&] { return &world.hub.catalog.catalogIndexProvider(); },
                          .stock = [&] { return &world.hub.stockLedgerProvider(); },
                          .notifications = world.hub.shopNotificationLogProvider(),
                          .preferences = world.prefs,
                          .fence = world.fence.fence,
                          .clock = world.clock,
                          .logger = world.logger});
  ProductImageCodec codec(world.harness.scheduler());
  std::vector<std::string> opened;
  // Must be set before `mount`. It captures the locals above by reference, so it may run only
  // while this test body does.
  world.moreOpeners = [&](TillPageOpeners& o) {
    o.productEdit = [&](QWidget* context, Product product) {
      // Noted before the editor is built, so the list counts every call of the opener.
      opened.push_back(product.id);
      // The services are put together on each opening. Both cart checks answer false, so no
      // product counts as being in a cart, and the empty continuation drops the editor's bool
      // result.
      return openProductEditor(context,
                               {.shared = world.hub,
                                .access = staffAccessOver(world.hub),
                                .ledger = world.hub.stockLedgerProvider(),
                                .clock = world.clock,
                                .inCart = [](const std::string&) { return false; },
                                .saver = ProductSaveService({.catalog = world.hub.catalog,
                                                             .ledger = world.hub.stockLedgerProvider(),
                                                             .patches = patches,
                                                             .alerts = alerts,
                                                             .notifications = world.hub.shopNotificationLogProvider(),
                                                             .sound = world.hub.posSoundServiceProvider(),
                                                             .scheduler = world.harness.scheduler(),
                                                             .clock = world.clock}),
                                .archiver = ProductArchiveService(patches, world.hub.catalog,
                                                                  [](const std::string&) { return false; }),
                                .scheduler = world.harness.scheduler(),
                                .codec = codec},
                               std::move(product))
          .then([](bool) {});
    };
  };
  world.stock({testing::tillProduct("p_tea", "ชาเย็น", 20)});
  world.mount();
  TillPencilButton* pencil = nullptr;
  // The card may take a while to appear, so this looks up to 50 times, advancing 100 before each
  // look. Hidden pencils of the same name do not count.
  for (int i = 0; i < 50 && !pencil; ++i) {
    world.advance(100);
    for (auto* button : world.harness.window().findChildren<TillPencilButton*>("product_edit_p_tea")) {
      if (button->isVisible()) pencil = button;
    }
  }
  ASSERT_TRUE(pencil);
  // A double click must open one editor, not two, so the list below has to hold the id exactly
  // once.
  QTest::mouseDClick(pencil, Qt::LeftButton);
  world.advance(50);
  ASSERT_EQ(opened, (std::vector<std::string>{"p_tea"}));
  auto* editor = world.harness.window().findChild<ProductEditPage*>();
  ASSERT_TRUE(editor);
  auto* price = editor->findChild<QLineEdit*>("product_price");
  // Replaces the stocked price of 20 in one step.
  price->setText("25");
  QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
  // The limit is in real time, since a save may wait for work that the simulated clocks do not
  // drive.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Searches the window again on every turn instead of using `editor`, which may be deleted once
  // the page closes. Both the cloud loop and the till need turning for the save to end.
  while (world.harness.window().findChild<ProductEditPage*>() && std::chrono::steady_clock::now() < deadline) {
    world.cloud.loop.advance(std::chrono::milliseconds(50));
    world.advance(20);
  }
  // Running into the deadline shows up here as a failure.
  EXPECT_FALSE(world.harness.window().findChild<ProductEditPage*>());
  // The index is the hub's own, so 25 here means the save reached the data the till works from.
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId("p_tea")->price, 25);
}

}  // namespace
}  // namespace tamberlo
