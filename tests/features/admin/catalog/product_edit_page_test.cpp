/*
 * Drives the product edit page as a cashier would, by typing into named fields and clicking
 * buttons, in a world with two tills and one cloud. A save is then followed into the notice shown,
 * till a's live catalogue and stock ledger, and the patches kept in its preferences. The future
 * returned on opening is done once the page has closed with a result, so a future that is not done
 * means the page stayed open. Work finishes over later turns of the event loop, which is why the
 * tests settle or run until a condition holds before they check. Failures are brought in by taking
 * the cloud offline or by making local writes fail.
 */
#include "features/admin/catalog/product_edit_page.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "features/admin/catalog/product_photo_card.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/product_barcode_generator.hpp"
#include "tests/features/admin/product_pages_world.hpp"
#include "tests/support/loopback_png_server.hpp"
#include "tests/support/shown_dialog_texts.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

using testing::kProductShop;
using testing::ProductPagesWorld;

// GoogleTest builds a new fixture for each test, so tills, preferences and cloud start afresh. The
// helpers look in two different places: indexed() reads what till a shows now, stored() what a
// device has kept as a patch. A correct save changes both, a refused one neither.
class ProductEditPageTest : public ::testing::Test {
 protected:
  // Saves through the button and waits for the page to settle.
  void save() {
    world.click("product_save");
    // A save ends in one of two ways: the page closes and editor() becomes null, or it stays open
    // with saving() cleared. The null check has to come first.
    world.runUntil([this] { return !world.editor() || !world.editor()->saving(); });
    world.settleFor(3);
  }
  std::optional<Product> stored(testing::ProductDevice& device, const std::string& id) {
    const ProductPatchSet set = world.patchesOf(device);
    // The patch points into the local set, so the product is built from it before the set goes out
    // of scope. No value means that the device holds no patch for the id.
    const ProductPatch* patch = set.find(id);
    return patch ? ShopProductPatchStore::productFromPatch(*patch) : std::nullopt;
  }
  // Null when the catalogue has no such product. Tests that need the product across a later save
  // copy it first.
  const Product* indexed(const std::string& id) { return world.a.hub.catalog.catalogIndexProvider().byId(id); }
  // A new product's id is made during the save, so it is found by the name these tests type. An
  // empty string means that the product is not in the catalogue.
  std::string onlyNewId() {
    for (const Product& p : world.a.hub.catalog.catalogIndexProvider().products()) {
      if (p.name == "ชาเขียว") return p.id;
    }
    return "";
  }

  ProductPagesWorld world;
};

TEST_F(ProductEditPageTest, ANewProductSavedOfflineIsStoredSurvivesARestartAndReachesTheOtherTill) {
  // Taken offline before the page opens, so nothing in this save can lean on an answer from the
  // cloud.
  world.cloud.a.client.faults().setOffline(true);
  Future<bool> result = world.openEditor(world.a, std::nullopt);
  ASSERT_TRUE(world.editor());
  world.type("product_name", "ชาเขียว");
  world.type("product_price", "25");
  save();
  ASSERT_TRUE(result.isDone()) << "a save waits for the device, never for the cloud";
  EXPECT_TRUE(result.get());
  EXPECT_EQ(world.noticeText(), "บันทึกสินค้าแล้ว");
  const std::string id = onlyNewId();
  ASSERT_TRUE(id.starts_with("p_")) << id;
  EXPECT_EQ(id.size(), 10u);
  EXPECT_EQ(indexed(id)->categoryId, "c_misc");
  EXPECT_EQ(indexed(id)->categoryName, "ทั่วไป");
  EXPECT_EQ(world.contributed.size(), 1u);

  // A restart: new stores over the same preferences.
  DurableTextStore durable(world.cloud.a.preferences, world.cloud.a.fence);
  ShopProductPatchStore restarted(world.cloud.a.till.services(), durable, world.cloud.a.preferences);
  // Reading through new store objects shows what was really written to the preferences, not what
  // the first store still held in memory.
  const ProductPatchSet set = world.settle(restarted.loadAll(kProductShop));
  ASSERT_TRUE(set.find(id));
  // The new product counts as configured for VAT although the test never touched the VAT choice.
  EXPECT_TRUE(set.find(id)->at("vatConfigured").get<bool>());
  EXPECT_EQ(ShopProductPatchStore::productFromPatch(*set.find(id))->price, 25);

  world.cloud.a.client.faults().setOffline(false);
  // Order matters: till b learns of the product from the cloud, so what till a saved offline has
  // to arrive there before b pulls.
  world.settle(world.a.patches.pullFromCloud(kProductShop));
  world.settle(world.b.patches.pullFromCloud(kProductShop));
  ASSERT_TRUE(stored(world.b, id));
  EXPECT_EQ(stored(world.b, id)->name, "ชาเขียว");
}

TEST_F(ProductEditPageTest, TheExpiryButtonAsksForTheExpiryDayAndSetsIt) {
  world.openEditor(world.a, std::nullopt);
  ASSERT_TRUE(world.editor());
  EXPECT_EQ(world.visible<QLabel>("product_expiry_text")->text(), "ไม่ระบุ");
  world.click("product_expiry_pick");
  // The texts are read while the dialog is still open; the confirm below closes it.
  const testing::ShownDialogTexts shown = testing::shownDialogTexts();
  EXPECT_EQ(shown.title, "เลือกวันหมดอายุ");
  EXPECT_EQ(shown.buttons, (QStringList{"ยกเลิก", "ตกลง"}));
  world.click("pos_picker_confirm");
  EXPECT_NE(world.visible<QLabel>("product_expiry_text")->text(), "ไม่ระบุ") << "the day opened on is the expiry";
}

TEST_F(ProductEditPageTest, ARefusedWriteKeepsThePageTheFormAndTheOldProduct) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา", 20, "885001");
  world.addProducts({tea}, &world.a);
  Future<bool> result = world.openEditor(world.a, tea);
  // Price and stock are both changed because they live in different places, the catalogue and the
  // stock ledger. A refused save must leave both as they were, 20 and 10.
  world.type("product_price", "30");
  world.type("product_stock", "4");
  world.cloud.a.preferences.failWrites(true);
  save();
  EXPECT_FALSE(result.isDone());
  ASSERT_TRUE(world.editor());
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  EXPECT_EQ(world.visible<QLineEdit>("product_price")->text(), "30");
  // The button has to come back to life after a refusal, or the user could not try again.
  EXPECT_TRUE(world.editor()->saveButton()->isEnabled());
  EXPECT_EQ(indexed("p_tea")->price, 20);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), 10);

  world.cloud.a.preferences.failWrites(false);
  // Nothing is typed again before this save. That 30 and 4 arrive shows that the form kept the
  // entries through the refusal.
  save();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(indexed("p_tea")->price, 30);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), 4);
  EXPECT_TRUE(stored(world.a, "p_tea")->stock == 4);
}

// The same on a preferences file whose disk refuses the write: the page
// tells the store's failure and keeps what was typed; healed, the next save
// stores the product once, as a restart reads it.
TEST(ProductEditDiskFaultsTest, ARefusedSaveKeepsWhatWasTypedAndTheHealedSaveStoresItOnce) {
  testing::SqliteFileFaults& faults = testing::SqliteFileFaults::installed();
  // A guard object, so that the files are healed also when an ASSERT leaves the test early.
  testing::HealSqliteFilesOnExit heal;
  TempFolder temp;
  const std::string path = (temp.path() / "preferences.sqlite").string();
  MemoryLogger fileLog;
  SqlitePreferences file(path, fileLog);
  // The world works on the preferences through this pointer. Being declared after the file it is
  // destroyed before it, and the pointer stays valid for the world's whole life.
  ProductPagesWorld world({1280, 720}, &file);
  const auto save = [&] {
    world.click("product_save");
    world.runUntil([&] { return !world.editor() || !world.editor()->saving(); });
    world.settleFor(3);
  };
  Product tea = ProductPagesWorld::product("p_tea", "ชา", 20, "885001");
  world.addProducts({tea}, &world.a);
  Future<bool> result = world.openEditor(world.a, tea);
  world.type("product_price", "30");
  world.type("product_stock", "4");

  // One round for a full disk and one for a failing write. The second starts from the entries the
  // first one left, so the typed values have to survive two refusals in a row.
  for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    SCOPED_TRACE(code);
    faults.failEveryWrite(path, code);
    save();
    // Healed before the checks, so that the fault covers the save alone and the next round sets
    // its own.
    faults.heal();
    EXPECT_FALSE(result.isDone());
    ASSERT_TRUE(world.editor());
    EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
    EXPECT_EQ(world.visible<QLineEdit>("product_price")->text(), "30");
    EXPECT_EQ(world.visible<QLineEdit>("product_stock")->text(), "4");
    EXPECT_EQ(world.a.hub.catalog.catalogIndexProvider().byId("p_tea")->price, 20);
    EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), 10);
  }
  // Adding the product to the till wrote no patch for it, so finding none here means neither
  // refused save left a trace.
  EXPECT_FALSE(world.patchesOf(world.a).find("p_tea")) << "nothing of the refused saves is stored";

  save();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_tea"), 4);
  // A second connection to the same path reads what reached the disk. The stores built on it know
  // nothing of the world's memory.
  SqlitePreferences reopened(path, fileLog);
  DurableTextStore durable(reopened, world.cloud.a.fence);
  ShopProductPatchStore restarted(world.cloud.a.till.services(), durable, reopened);
  const ProductPatchSet stored = world.settle(restarted.loadAll(kProductShop));
  ASSERT_TRUE(stored.find("p_tea"));
  // One patch in total: the two refused attempts and the successful one did not pile up.
  EXPECT_EQ(stored.size(), 1u);
  const std::optional<Product> product = ShopProductPatchStore::productFromPatch(*stored.find("p_tea"));
  ASSERT_TRUE(product);
  EXPECT_EQ(product->price, 30);
  EXPECT_EQ(product->stock, 4);
}

TEST_F(ProductEditPageTest, ANewProductRefusedLeavesTheCatalogue) {
  Future<bool> result = world.openEditor(world.a, std::nullopt);
  world.type("product_name", "ชาเขียว");
  world.type("product_price", "25");
  // A category the till does not know is typed too, so the save would create two things. When the
  // write is refused, neither the product nor the category may stay behind.
  world.type("product_category", "ขนมใหม่");
  world.cloud.a.preferences.failWrites(true);
  save();
  EXPECT_FALSE(result.isDone());
  EXPECT_EQ(onlyNewId(), "");
  EXPECT_TRUE(world.a.hub.catalog.categoriesProvider.value().empty());
}

TEST_F(ProductEditPageTest, AProductArchivedOnAnotherTillIsRefusedWithItsMessage) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา");
  world.addProducts({tea});
  // The archive travels from till b over the cloud to till a, so a's patches know of it, while the
  // editor below is still opened with the product as it was before.
  world.settle(world.b.patches.archive(kProductShop, tea));
  world.settle(world.b.patches.pushToCloud(kProductShop));
  world.settle(world.a.patches.pullFromCloud(kProductShop));
  Future<bool> result = world.openEditor(world.a, tea);
  world.type("product_price", "22");
  save();
  EXPECT_FALSE(result.isDone());
  EXPECT_EQ(world.noticeText(), "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  // The refusal leaves the catalogue entry alone: it is still there at its old price.
  EXPECT_EQ(indexed("p_tea")->price, 20);
}

TEST_F(ProductEditPageTest, TheSaveChecksNamePriceAndBarcodeFirst) {
  world.addProducts({ProductPagesWorld::product("p_other", "อื่น", 10, "88551"),
                     ProductPagesWorld::product("p_own", "ของเรา", 10, "777")});
  struct Case {
    const char* name;
    const char* price;
    const char* barcode;
    const char* notice;
  };
  // The rows follow the order of the checks: name, price, barcode. In the last one, 0088551
  // clashes with the stored 88551, so leading zeros don't make a barcode a different one.
  for (const Case& c : {Case{"", "10", "", "ใส่ชื่อสินค้า"}, Case{"ก", "0", "", "ใส่ราคาขายให้มากกว่า 0"},
                        Case{"ก", "", "", "ใส่ราคาขายให้มากกว่า 0"}, Case{"ก", "1.2.3", "", "ใส่ราคาขายให้มากกว่า 0"},
                        Case{"ก", "10", "0088551", "บาร์โค้ดนี้ใช้กับสินค้าอื่นแล้ว กรุณาเปลี่ยนเลข"}}) {
    Future<bool> result = world.openEditor(world.a, std::nullopt);
    // The open-price toggle is clicked in each round, and the price rule is expected to hold
    // regardless: 0, empty and unreadable prices are refused with the same notice.
    world.visible<ProductOptionToggle>("toggle_open_price")->click();
    world.type("product_name", c.name);
    world.type("product_price", c.price);
    world.type("product_barcode", c.barcode);
    save();
    EXPECT_EQ(world.noticeText(), c.notice) << c.name << "/" << c.price << "/" << c.barcode;
    EXPECT_FALSE(result.isDone());
    // A refused save leaves the page open, so it is popped here before the next round opens its
    // own.
    world.harness.navigator().pop();
    world.settleFor(3);
  }
  // The product's own first barcode is never checked, even when another holds it.
  Product own = *indexed("p_own");
  own.barcodes = {"88551"};
  // Put straight into the catalogue, as the page itself would refuse a code that p_other holds.
  // The save then goes through with the barcode field untouched, so a shop that already has such a
  // pair can still edit the product.
  world.a.hub.catalog.catalogIndexProvider().upsert(own);
  Future<bool> kept = world.openEditor(world.a, own);
  save();
  EXPECT_TRUE(kept.isDone());
}

TEST_F(ProductEditPageTest, ThePriceFieldRefusesWhatIsNoNumberWithANotice) {
  Future<bool> result = world.openEditor(world.a, std::nullopt);
  world.type("product_price", "12e");
  EXPECT_EQ(world.noticeText(), "ใส่ได้เฉพาะตัวเลข 0-9 และจุดทศนิยม");
  auto* price = world.visible<QLineEdit>("product_price");
  EXPECT_EQ(price->text(), "12");
  // The text goes in as one edit behind the 12. Dropping just the letter would leave 121308, a
  // valid price within the bound that no later check would stop, so the insertion is refused as a
  // whole.
  price->insert("1e308");
  world.settleFor(1);
  EXPECT_EQ(price->text(), "12") << "a pasted 1e308 is not 121308";
}

TEST_F(ProductEditPageTest, SwitchesTiersPromotionVatAndStockAreSavedAsTheRulesSay) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา");
  world.addProducts({tea}, &world.a);
  // The ledger now says 6 while the record still says 10. The page shows the ledger's figure.
  world.a.hub.stockLedgerProvider().set("p_tea", 6);
  Future<bool> result = world.openEditor(world.a, tea);
  ASSERT_TRUE(world.editor()->vatNotice()->isVisible());
  EXPECT_EQ(world.visible<QLineEdit>("product_stock")->text(), "6");
  world.click("toggle_wholesale");
  world.type("product_tier_qty", "10");
  world.type("product_tier_price", "15");
  world.click("product_tier_add");
  // The second tier is typed but not added by the button. The save takes it as well, and as its
  // quantity is again 10 it replaces the price of 15, which is why the notice counts one tier and
  // not two.
  world.type("product_tier_qty", "10");
  world.type("product_tier_price", "14");
  world.click("toggle_promo");
  world.type("product_promo_price", "18");
  world.click("product_vat_choose");
  EXPECT_FALSE(world.editor()->vatNotice()->isVisible());
  save();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว (ราคาส่ง 1 เรท)");
  const Product saved = *indexed("p_tea");
  EXPECT_EQ(saved.wholesaleTiers, (std::vector<WholesaleTier>{{10, 14}})) << "the typed tier replaced the added one";
  EXPECT_EQ(saved.promoPrice, 18);
  EXPECT_TRUE(saved.hasVat);
  EXPECT_FALSE(saved.vatExempt);
  const ProductPatchSet set = world.patchesOf(world.a);
  // Choosing VAT on the page is also recorded in the patch as configured.
  EXPECT_TRUE(set.find("p_tea")->at("vatConfigured").get<bool>());
  EXPECT_TRUE(set.find("p_tea")->contains("stockAdjustmentId")) << "the ledger's 6 differs from the record's 10";

  // Untouched: hasVat stays false, no stock adjustment, the switches off drop tiers and promotion.
  Product plain = ProductPagesWorld::product("p_plain", "น้ำ");
  plain.enableWholesale = true;
  plain.wholesaleTiers = {{5, 15}};
  world.addProducts({plain}, &world.a);
  world.openEditor(world.a, plain);
  // This product starts with wholesale on, so one click turns it off and its tier is dropped on
  // saving. The promotion is switched on, priced and switched off again, so the typed 9 must not
  // be saved.
  world.click("toggle_wholesale");
  world.click("toggle_promo");
  world.type("product_promo_price", "9");
  world.click("toggle_promo");
  save();
  const Product kept = *indexed("p_plain");
  EXPECT_TRUE(kept.wholesaleTiers.empty());
  EXPECT_EQ(kept.promoPrice, 0);
  EXPECT_FALSE(kept.hasVat);
  // The shown stock equals the record's, so the save writes no adjustment; one here would claim a
  // stock change that nobody made.
  EXPECT_FALSE(world.patchesOf(world.a).find("p_plain")->contains("stockAdjustmentId"));
}

TEST_F(ProductEditPageTest, APriceChangeAboveTheToleranceIsLoggedAsAnAdjustment) {
  world.addProducts({ProductPagesWorld::product("p_tea", "ชา", 20), ProductPagesWorld::product("p_tiny", "เล็ก", 20)},
                    &world.a);
  world.openEditor(world.a, *indexed("p_tiny"));
  // A difference of 0.00005, far less than a satang, which must not be logged as a price change.
  world.type("product_price", "20.00005");
  save();
  world.openEditor(world.a, *indexed("p_tea"));
  world.type("product_price", "25");
  save();
  auto& notifications = world.a.hub.notificationStoreProvider();
  world.runUntil([&] { return !notifications.items().empty(); });
  std::vector<ShopNotification> adjustments;
  // Filtered by title, since the store may hold notices of other kinds. One adjustment is
  // expected, for the change from 20 to 25.
  for (const ShopNotification& n : notifications.items()) {
    if (n.title == "ปรับราคา") adjustments.push_back(n);
  }
  ASSERT_EQ(adjustments.size(), 1u);
  EXPECT_EQ(adjustments.front().body, "ชา · 20 → 25 บาท");
}

TEST_F(ProductEditPageTest, TheCategoryFollowsTheTillListOrBecomesANewOne) {
  // The list the till offers. The name typed below has spaces around it and must still find this
  // entry, so no second category of the same name is made.
  world.categories = {Category{.id = "c_drink", .storeId = kProductShop, .name = "เครื่องดื่ม"}};
  world.openEditor(world.a, std::nullopt);
  world.type("product_name", "ชาเขียว");
  world.type("product_price", "25");
  world.type("product_category", "  เครื่องดื่ม ");
  save();
  EXPECT_EQ(indexed(onlyNewId())->categoryId, "c_drink");
  EXPECT_TRUE(world.a.hub.catalog.categoriesProvider.value().empty());

  // The product saved above is opened again and given a name that is not in the list. This time a
  // category is made, and the product must carry its id.
  world.openEditor(world.a, *indexed(onlyNewId()));
  world.type("product_category", "ขนม");
  save();
  ASSERT_EQ(world.a.hub.catalog.categoriesProvider.value().size(), 1u);
  const Category made = world.a.hub.catalog.categoriesProvider.value().front();
  EXPECT_EQ(made.name, "ขนม");
  EXPECT_EQ(indexed(onlyNewId())->categoryId, made.id);
}

TEST_F(ProductEditPageTest, AnArchiveIsRefusedForACartLineAndCanBeUndoneOnTheSameShop) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา");
  world.addProducts({tea}, &world.a);
  // A product in the cart must not vanish from under the sale, so the delete is refused after the
  // dialog was confirmed and the product stays in the catalogue.
  world.a.hub.tillCartProvider().addProduct(tea);
  world.openEditor(world.a, tea);
  world.click("product_delete");
  ASSERT_TRUE(world.answerDialog("ลบสินค้า"));
  EXPECT_EQ(world.noticeText(), "สินค้านี้อยู่ในตะกร้า กรุณานำออกจากตะกร้าก่อนลบ");
  EXPECT_TRUE(indexed("p_tea"));
  world.harness.navigator().pop();
  world.settleFor(3);

  // The same steps with the cart emptied now go through, so the cart line was the one thing in the
  // way.
  world.a.hub.tillCartProvider().clearCart();
  Future<bool> result = world.openEditor(world.a, tea);
  world.click("product_delete");
  ASSERT_TRUE(world.answerDialog("ลบสินค้า"));
  world.runUntil([&] { return result.isDone(); });
  ASSERT_TRUE(result.isDone());
  EXPECT_TRUE(result.get());
  EXPECT_FALSE(indexed("p_tea"));
  PosNoticeCard* card = world.harness.notices().currentCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->content()->text(), "ลบสินค้าแล้ว");
  // The page has closed by now, so the undo hangs on the notice and has to work without the
  // editor.
  auto* undo = card->findChild<QPushButton*>();
  ASSERT_TRUE(undo);
  world.harness.click(undo);
  world.runUntil([&] { return indexed("p_tea") != nullptr; });
  ASSERT_TRUE(indexed("p_tea"));
  // The undo keeps the patch and writes deleted as false; at() throws when the key is missing, so
  // an absent mark would not pass.
  EXPECT_FALSE(world.patchesOf(world.a).find("p_tea")->at("deleted").get<bool>());
}

TEST_F(ProductEditPageTest, TheFormArrivesOverTheTurnsAfterThePushAndAPageLeftAtOnceBuildsNothing) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา");
  tea.unit = "ขวด";
  world.addProducts({tea}, &world.a);
  // Opened directly and not through world.openEditor, after which the fields can be read at once.
  // Here the moment before the form exists is what matters.
  openProductEditor(world.root(), world.editServices(world.a), tea);
  QApplication::sendPostedEvents();
  auto* first = world.harness.window().findChild<ProductEditPage*>();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->saveButton());
  EXPECT_FALSE(first->findChild<QLineEdit*>("product_unit")) << "the form comes after the push";
  world.harness.navigator().remove(world.harness.navigator().top());
  // Qt holds back objects given to deleteLater until a deferred-delete event is handled, so these
  // are delivered by name. The page is then really gone before the following turns run.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Any building still waiting gets its turns here. It must notice that its page has gone and do
  // nothing.
  world.settleFor(3);
  EXPECT_FALSE(world.harness.window().findChild<ProductEditPage*>());

  world.openEditor(world.a, tea);
  EXPECT_EQ(world.visible<QLineEdit>("product_name")->text(), "ชา");
  EXPECT_EQ(world.visible<QLineEdit>("product_unit")->text(), "ขวด");
  EXPECT_TRUE(world.visible<QWidget>("toggle_vat_exempt"));
  // The shop's labels, with drawn icons instead of emoji.
  auto* remove = world.visible<QPushButton>("product_delete");
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->text(), "ลบสินค้า");
  EXPECT_FALSE(remove->icon().isNull());
  auto* generate = world.visible<QPushButton>("generate_product_barcode");
  EXPECT_EQ(generate->text(), "สร้างบาร์โค้ดอัตโนมัติ");
  EXPECT_FALSE(generate->icon().isNull());
}

TEST_F(ProductEditPageTest, BarcodeToolsScanMakeAndLookUp) {
  Product tea = ProductPagesWorld::product("p_tea", "ชา", 20, "885001");
  world.addProducts({tea}, &world.a);
  world.openEditor(world.a, std::nullopt);
  world.scanAnswer = "8850999";
  world.click("product_scan_barcode");
  EXPECT_EQ(world.visible<QLineEdit>("product_barcode")->text(), "8850999");
  EXPECT_TRUE(world.lookups.empty()) << "a scan makes no lookup";
  // No answer stands for a scan that was given up: the code from the scan before must stay in the
  // field.
  world.scanAnswer.reset();
  world.click("product_scan_barcode");
  EXPECT_EQ(world.visible<QLineEdit>("product_barcode")->text(), "8850999");

  // With a code in the field, the generator asks before replacing it, and cancelling keeps
  // 8850999. Once the field is emptied, the next click makes a code without a dialog.
  world.click("generate_product_barcode");
  ASSERT_TRUE(world.answerDialog("ยกเลิก"));
  EXPECT_EQ(world.visible<QLineEdit>("product_barcode")->text(), "8850999");
  world.type("product_barcode", "");
  world.click("generate_product_barcode");
  const std::string code = world.visible<QLineEdit>("product_barcode")->text().toStdString();
  ASSERT_EQ(code.size(), 13u);
  EXPECT_TRUE(code.starts_with("20"));
  // The code has the length of an EAN-13: twelve digits, then a check digit worked out from them.
  // Computing it again shows that the generated code agrees with its own check digit.
  EXPECT_EQ(code.back(), ProductBarcodeGenerator::checkDigit(code.substr(0, 12)));
  EXPECT_EQ(world.noticeText(), "สร้างบาร์โค้ดแล้ว กดบันทึกเพื่อใช้กับสินค้า");

  world.type("product_barcode", "");
  world.click("product_lookup_info");
  EXPECT_EQ(world.noticeText(), "ใส่หรือสแกนบาร์โค้ดก่อนค้นหา");
  // No central product is set yet, so the lookup finds nothing and its notice repeats the code
  // searched for.
  world.type("product_barcode", "123");
  world.type("product_unit", "ขวด");
  world.click("product_lookup_info");
  EXPECT_EQ(world.noticeText(), "ไม่พบข้อมูลสินค้าในคลังกลาง: 123");
  // The name has spaces around it, which are trimmed in both the field and the notice. The unit is
  // a single space, which counts as empty and must not overwrite the bottle typed above.
  world.central = CentralProduct{.name = " นมสด ", .category = "นม", .unit = " ", .barcode = "123"};
  world.click("product_lookup_info");
  EXPECT_EQ(world.noticeText(), "พบข้อมูล: นมสด");
  EXPECT_EQ(world.visible<QLineEdit>("product_name")->text(), "นมสด");
  EXPECT_EQ(world.visible<QLineEdit>("product_category")->text(), "นม");
  EXPECT_EQ(world.visible<QLineEdit>("product_unit")->text(), "ขวด") << "an empty central unit leaves it";
}

TEST_F(ProductEditPageTest, APickedJpegBecomesThePhotoAndAWebPhotoIsFetchedForTheCrop) {
  world.a.picker->answers.push_back(testing::jpegBytes(1600, 1200));
  Future<bool> result = world.openEditor(world.a, std::nullopt);
  world.click("product_photo_gallery");
  // The photo is worked on after the click, so the form is read once the page is no longer busy.
  world.runUntil([&] { return world.editor() && !world.editor()->photoBusy(); });
  ASSERT_TRUE(world.editor()->form().photo);
  EXPECT_TRUE(world.editor()->form().photo->starts_with("data:image/jpeg;base64,"));
  // Which of the two notices appears depends on how much smaller the photo became, so the test
  // accepts either.
  EXPECT_TRUE(world.noticeText().startsWith("ย่อรูปแล้ว · ") || world.noticeText().startsWith("บันทึกรูปแล้ว · "))
      << world.noticeText().toStdString();
  // A second wait, because the card may show the picture later than the form receives it.
  world.runUntil([&] { return world.visible<ProductPhotoCard>("product_photo_card")->showsPicture(); });
  EXPECT_TRUE(world.visible<ProductPhotoCard>("product_photo_card")->showsPicture());
  // The wide and the narrow layout each have a remove button of their own; clicking the one that
  // is not shown would test nothing.
  world.click(world.editor()->wide() ? "product_photo_remove" : "product_photo_remove_icon");
  EXPECT_FALSE(world.editor()->form().photo);

  testing::LoopbackPngServer server;
  const std::string web = server.base() + "/tea.png";
  // No photo is given, just a web address, so the bytes have to come over HTTP. The server on this
  // machine then confirms one request for that path, and the bytes arrive unchanged.
  const Future<QByteArray> fetched = productPhotoBytes(&world.http, std::nullopt, web);
  world.runUntil([&] { return fetched.isDone(); });
  ASSERT_FALSE(fetched.hasError());
  EXPECT_EQ(fetched.get(), server.png());
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"/tea.png"}));
}

}  // namespace
}  // namespace tamberlo
