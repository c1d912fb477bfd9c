/*
 * Drives the quick-add form inside a mounted till page, from scanning an unknown code to a saved
 * product in the cart. The fixture hands the page an opener, and the form it opens works through
 * callbacks that record their arguments in fixture fields. The central lookup waits on the promise
 * `ready`, so a test decides whether it ends before, during or never in the life of the form.
 * Writes go to a real patch store unless `refuseStore` is set. Each test sets `central` before it
 * keeps the promise, because the lookup answers with the value it finds then.
 */
#include "features/till/shelf/quick_add_product_sheet.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include "core/shell_errors.hpp"
#include "core/storage/durable_text_store.hpp"
#include "platform/http/qt_http_client.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/loopback_png_server.hpp"

namespace tamberlo::testing {
namespace {

// Serves as scanned text, central id and barcode, so one value can be followed from the scan to
// the catalog index.
constexpr const char* kCode = "8851234567890";

class QuickAddProductSheetTest : public ::testing::Test {
 protected:
  // Sets the hook before any page exists, as `scanUnknown` mounts later. `services()` runs anew
  // for each form opened.
  QuickAddProductSheetTest() {
    world.moreOpeners = [this](TillPageOpeners& o) {
      o.quickAddProduct = [this](QWidget* context, std::string code) {
        return openQuickAddProductSheet(context, services(), std::move(code));
      };
    };
  }

  // The callbacks capture the fixture, not copies of its fields, so a test may change `central` or
  // `refuseStore` while the form is already open and the next call sees it.
  QuickAddServices services() {
    return {.shared = world.hub,
            .permissions = world.hub.staffPermissionsProvider(),
            .ledger = world.hub.stockLedgerProvider(),
            .clock = world.hub.clock(),
            .scheduler = world.harness.scheduler(),
            .ensureCentralReady = [this] { return ready.future(); },
            .lookupCentral =
                [this](const std::string& code) {
                  lookedUp.push_back(code);
                  return central;
                },
            .storePatch =
                [this](std::string storeId, Product product) {
                  // Recorded before the refusal below, so `patched` counts attempts to write, not
                  // writes that succeeded.
                  patched.push_back(product);
                  // The refusal comes back as a failed future, and its text is what the notice
                  // must show.
                  if (refuseStore) return Future<void>::failed(StateError("บันทึกข้อมูลในเครื่องไม่สำเร็จ"));
                  return patches.upsert(std::move(storeId), std::move(product));
                },
            .logNewProduct = [this](const Product& product) { logged.push_back(product.id); },
            .contributeToCentral =
                [this](Product product) {
                  offered.push_back(product.id);
                  return Future<void>::done();
                },
            .pictures = &http};
  }

  // Mounts on the first call alone, so a second scan in the same test meets the same page and
  // cart. The field needs the focus before the wedge types, and Return ends the code.
  void scanUnknown() {
    if (!world.page) world.mount();
    world.field()->setFocus();
    world.wedge(kCode);
    world.key(Qt::Key_Return);
    settle();
  }
  void settle() {
    // The page and the cloud loop are turned in alternation, because work that ends on one may
    // start work on the other. One round would leave such a chain half done.
    for (int i = 0; i < 3; ++i) {
      world.harness.settle();
      world.cloud.loop.runUntilIdle();
    }
  }
  // Gives null when nothing carries the name. `caption` and `type` use the result unchecked, so
  // they need an open form.
  template <class W = QWidget>
  W* find(const char* name) {
    return world.harness.window().findChild<W*>(name);
  }
  QuickAddProductSheet* sheet() { return find<QuickAddProductSheet>("quick_add_sheet"); }
  QString caption() { return find<QLabel>("quick_add_caption")->text(); }
  // Adds text at the cursor and does not clear the field first. Tests that must replace a value
  // call `setText` instead: typing 15 after 0 would not leave 15.
  void type(const char* name, const QString& text) {
    QLineEdit* field = find<QLineEdit>(name);
    field->setFocus();
    // Keys for digits, so the field's filter sees them; Thai as typed text.
    bool ascii = true;
    // One character outside ASCII sends the whole text by `insert`, since key clicks cannot type
    // Thai.
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
      QTest::keyClicks(field, text);
    } else {
      field->insert(text);
    }
  }
  // Settles until `done`, for what a worker or the loopback answers on real time.
  void settleUntil(const std::function<bool()>& done) {
    // A wait that runs out marks the test as failed but lets it go on to its next line.
    EXPECT_TRUE(turnUntil([this] { settle(); }, done));
  }
  // The save awaits the device's write, which a busy machine answers late:
  // settle until the form closes or gives its close button back.
  void save() {
    world.harness.click(find("quick_add_save"));
    settle();
    // Input the form turns down also ends this wait, since the form then stays with its close
    // button enabled.
    settleUntil([this] { return sheet() == nullptr || find("quick_add_close")->isEnabled(); });
  }
  // The picture comes over loopback, on real time.
  void waitForPicture() {
    auto* picture = find<QLabel>("quick_add_picture");
    // The property is unset until the picture has an outcome, and then holds true or false.
    // Testing `isValid` therefore waits for success and failure alike.
    settleUntil([picture] { return picture->property("failed").isValid(); });
  }
  std::vector<CartLine> lines() { return world.cart().state().lines; }

  // Members are built in this order and destroyed in reverse. The stores below hold on to parts of
  // the world, so it must come first.
  TillPageWorld world;
  DurableTextStore durable{world.prefs, world.fence.fence};
  ShopProductPatchStore patches{world.cloud.a.till.services(), durable, world.prefs};
  QtHttpClient http;
  // One promise serves every form a test opens. Once kept, later forms find it kept too.
  Promise<void> ready;
  std::optional<CentralProduct> central;
  std::vector<std::string> lookedUp;
  std::vector<Product> patched;
  std::vector<std::string> logged;
  std::vector<std::string> offered;
  bool refuseStore = false;
};

TEST_F(QuickAddProductSheetTest, ACentralHitSuggestsTheNameAndPictureAndTheProductSellsAtOnce) {
  LoopbackPngServer pictures;
  central = CentralProduct{.id = kCode,
                           .name = "น้ำปลาตราหอยนางรม",
                           .category = "เครื่องปรุง",
                           .unit = "ขวด",
                           .barcode = kCode,
                           .imageUrl = pictures.base() + "/central/fish-sauce.png"};
  scanUnknown();
  ASSERT_NE(sheet(), nullptr);
  // The promise is still open here, so this is the caption of a running search, and the name can
  // already be typed.
  EXPECT_EQ(caption(), "กำลังค้นหาชื่อและรูปจากฐานข้อมูลกลาง…");
  EXPECT_TRUE(find<QLineEdit>("quick_add_name")->hasFocus());
  ready.setValue();
  settle();
  EXPECT_EQ(lookedUp, std::vector<std::string>{kCode});
  EXPECT_EQ(caption(), "พบข้อมูลกลาง — ตรวจชื่อและกำหนดราคาขายของร้าน");
  EXPECT_EQ(find<QLineEdit>("quick_add_name")->text(), "น้ำปลาตราหอยนางรม");
  waitForPicture();
  // The exact list also proves that the picture was fetched once.
  EXPECT_EQ(pictures.paths(), std::vector<std::string>{"/central/fish-sauce.png"});
  EXPECT_FALSE(find<QLabel>("quick_add_picture")->property("failed").toBool());
  type("quick_add_cost", "18");
  type("quick_add_price", "2,5");  // the comma never enters
  // Markup is measured against cost: (25 - 18) / 18 = 0.3889, shown as 38.9%.
  EXPECT_EQ(find<QLabel>("quick_add_markup")->text(), "กำไร 38.9%");
  world.harness.savePng("quick_add_1280x720");

  save();
  EXPECT_EQ(sheet(), nullptr);
  ASSERT_EQ(patched.size(), 1u);
  const Product& product = patched[0];
  EXPECT_TRUE(QRegularExpression("^p_[0-9a-f]{8}$").match(QString::fromStdString(product.id)).hasMatch());
  EXPECT_EQ(product.name, "น้ำปลาตราหอยนางรม");
  EXPECT_DOUBLE_EQ(product.price, 25);
  EXPECT_DOUBLE_EQ(product.cost, 18);
  // The central category comes over as a name, while the id stays the one for no category.
  EXPECT_EQ(product.categoryId, "c_none");
  EXPECT_EQ(product.categoryName, "เครื่องปรุง");
  EXPECT_EQ(product.unit, "ขวด");
  EXPECT_EQ(product.imageUrl, central->imageUrl);
  EXPECT_EQ(product.barcodes, std::vector<std::string>{kCode});
  // The log, the central offer and the cart line must all carry the id made for the stored
  // product.
  EXPECT_EQ(logged, std::vector<std::string>{product.id});
  EXPECT_EQ(offered, std::vector<std::string>{product.id});
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].productId, product.id);
  // The product is in the cart although the ledger holds none of it, so zero stock must not stop
  // this sale.
  EXPECT_DOUBLE_EQ(world.hub.stockLedgerProvider().of(product.id), 0);

  // The same code scans straight into the cart, now and after a restart.
  world.advance(3000);
  // The code is known now, so the scan opens no form and raises the existing line from 1 to 2.
  scanUnknown();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(lines()[0].qty, 2);
  // New store objects over the same preferences stand for a restart: they can find the product
  // only if it was really written.
  DurableTextStore again{world.prefs, world.fence.fence};
  ShopProductPatchStore reopened{world.cloud.a.till.services(), again, world.prefs};
  Future<ProductPatchSet> stored = reopened.loadAll(TillPageWorld::kShop);
  settleUntil([&stored] { return stored.isDone(); });
  ASSERT_TRUE(stored.isDone());
  const ProductPatch* patch = stored.get().find(product.id);
  ASSERT_NE(patch, nullptr);
  // Turns the stored patch back into a product and indexes it, which shows that the barcode
  // survives the round trip.
  CatalogIndex index;
  index.replaceAll({*ShopProductPatchStore::productFromPatch(*patch)});
  ASSERT_NE(index.byBarcode(kCode), nullptr);
  EXPECT_EQ(index.byBarcode(kCode)->id, product.id);
}

// `central` stays empty, so the lookup ends without a hit and the saved product takes the form's
// defaults.
TEST_F(QuickAddProductSheetTest, AMissSavesAPlainProductAndTheFormChecksNameAndPrice) {
  scanUnknown();
  // A typed name stays when the lookup ends.
  type("quick_add_name", "  ขนมปังปิ้ง ");
  ready.setValue();
  settle();
  EXPECT_EQ(caption(), "สินค้าใหม่จะส่งให้แอดมินตรวจอนุมัติก่อนเข้าฐานข้อมูลกลาง");
  EXPECT_FALSE(find("quick_add_picture")->isVisible());
  save();
  EXPECT_EQ(world.noticeText(), "ใส่ราคาขายให้มากกว่า 0");
  // Zero gets the same answer as an empty price.
  type("quick_add_price", "0");
  save();
  EXPECT_EQ(world.noticeText(), "ใส่ราคาขายให้มากกว่า 0");
  // Spaces alone count as no name. The price is made valid in the next line, so the name is the
  // one thing left to refuse.
  find<QLineEdit>("quick_add_name")->setText("   ");
  find<QLineEdit>("quick_add_price")->setText("15");
  save();
  EXPECT_EQ(world.noticeText(), "ใส่ชื่อสินค้า");
  // None of the three refused saves got as far as the store.
  EXPECT_TRUE(patched.empty());
  find<QLineEdit>("quick_add_name")->setText("ขนมปังปิ้ง");
  save();
  ASSERT_EQ(patched.size(), 1u);
  // Without central data or a typed cost, the product gets the default category name and unit, no
  // picture and cost 0.
  EXPECT_EQ(patched[0].categoryName, "ไม่มี");
  EXPECT_EQ(patched[0].unit, "ชิ้น");
  EXPECT_EQ(patched[0].imageUrl, std::nullopt);
  EXPECT_DOUBLE_EQ(patched[0].cost, 0);
}

TEST_F(QuickAddProductSheetTest, SavingNeedsNoLookupAndAPictureThatFailsShowsTheNoImageSymbol) {
  scanUnknown();
  type("quick_add_name", "ไข่ไก่");
  type("quick_add_price", "5");
  // The lookup never ends; saving goes on without central data.
  save();
  ASSERT_EQ(patched.size(), 1u);
  EXPECT_EQ(patched[0].unit, "ชิ้น");

  LoopbackPngServer pictures;
  pictures.miss("/gone.png");
  // Set after the first form has gone, for the second one, whose picture address the server
  // answers as missing.
  central = CentralProduct{.name = "ไข่เป็ด", .imageUrl = pictures.base() + "/gone.png"};
  world.advance(5000);
  world.harness.resize({390, 844});
  // Opened directly with another code, as kCode now belongs to a saved product and would go into
  // the cart.
  Future<std::optional<Product>> shown = openQuickAddProductSheet(world.page, services(), "8850000000011");
  settle();
  ready.setValue();
  settle();
  waitForPicture();
  EXPECT_TRUE(find<QLabel>("quick_add_picture")->property("failed").toBool());
  world.harness.savePng("quick_add_390x844");
  world.harness.click(find("quick_add_close"));
  settle();
  EXPECT_EQ(sheet(), nullptr);
  // Still the one write from the first form: closing without saving stores nothing.
  EXPECT_EQ(patched.size(), 1u);
}

TEST_F(QuickAddProductSheetTest, APictureWrittenInTheAddressIsDecodedAndTheDesktopForm) {
  LoopbackPngServer pictures;
  // The address itself holds the PNG bytes in base64, so the picture needs no request. The empty
  // path list below proves that.
  central = CentralProduct{.name = "กาแฟกระป๋อง",
                           .imageUrl = "data:image/png;base64," + pictures.png().toBase64().toStdString()};
  world.harness.resize({1920, 1080});
  // Kept before the scan, so the lookup can finish within the settling that `scanUnknown` does.
  ready.setValue();
  scanUnknown();
  EXPECT_FALSE(find<QLabel>("quick_add_picture")->property("failed").toBool());
  EXPECT_TRUE(pictures.paths().empty());
  type("quick_add_cost", "100");
  type("quick_add_price", "80");
  // (80 - 100) / 100 = -0.2: a loss is told by the word, and the figure loses its sign.
  EXPECT_EQ(find<QLabel>("quick_add_markup")->text(), "ขาดทุน 20.0%");
  world.harness.savePng("quick_add_1920x1080");
}

TEST_F(QuickAddProductSheetTest, ARefusedWriteKeepsTheFormAndLeavesNoProductOnlyInMemory) {
  scanUnknown();
  ready.setValue();
  type("quick_add_name", "น้ำแข็ง");
  type("quick_add_price", "10");
  refuseStore = true;
  save();
  ASSERT_EQ(patched.size(), 1u);
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  ASSERT_NE(sheet(), nullptr) << "the form stays for another try";
  // A product left in the index after a failed write would sell now and be gone after a restart,
  // so neither its code nor its id may be found.
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byBarcode(kCode), nullptr);
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byId(patched[0].id), nullptr);
  // Logging, offering and the cart line all come after a successful write.
  EXPECT_TRUE(logged.empty());
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(find("quick_add_close")->isEnabled());

  // Once the device takes it, the same form saves and the product sells.
  refuseStore = false;
  // The form kept its typed text, so the second try needs no input.
  save();
  EXPECT_EQ(sheet(), nullptr);
  // One refused attempt and one that went through, but a single log entry.
  ASSERT_EQ(patched.size(), 2u);
  ASSERT_NE(world.hub.catalog.catalogIndexProvider().byBarcode(kCode), nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(QuickAddProductSheetTest, AStaffMemberWithoutTheProductsRightWritesNothing) {
  // This cashier may sell but not add products. The form still opens, and the right is checked
  // when saving, before the store is called.
  world.hub.sessionProvider.set(StoreSession{.storeId = TillPageWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "ส้ม",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{StaffPermission::sell}});
  scanUnknown();
  ready.setValue();
  type("quick_add_name", "น้ำแข็ง");
  type("quick_add_price", "10");
  save();
  EXPECT_EQ(world.noticeText(), "ไม่มีสิทธิ์เพิ่มสินค้า");
  EXPECT_NE(sheet(), nullptr);
  EXPECT_TRUE(patched.empty());
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(world.hub.catalog.catalogIndexProvider().byBarcode(kCode), nullptr);
}

TEST(QuickAddMarkupTest, TheLineShowsWithBothFiguresAboveZero) {
  struct Case {
    double cost, price;
    std::optional<std::string> text;
  };
  // The percentage is relative to cost: (80 - 60) / 60 gives 33.3%. Equal figures count as a
  // profit of 0.0%, and a zero on either side gives no line, which also avoids dividing by a zero
  // cost.
  const Case cases[] = {{60, 80, "กำไร 33.3%"},
                        {100, 80, "ขาดทุน 20.0%"},
                        {80, 80, "กำไร 0.0%"},
                        {0, 80, std::nullopt},
                        {60, 0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(QuickAddProductSheet::markupText(c.cost, c.price), c.text);
}

}  // namespace
}  // namespace tamberlo::testing
