/*
 * Drives the products page through its route: list, sort chips, categories, search, editor, import
 * and export. Sorting and filtering finish later than the tap that starts them, so the helpers
 * wait for settled() before the model is read. Files and scans are scripted: a test sets the text,
 * failure or scan the world is to give back, then clicks the button that asks for it. Results are
 * checked in the visible list, in the catalogue index and stock ledger behind it, and, after an
 * import, in a second patch store that reads the same preferences.
 */
#include "features/admin/catalog/admin_products_page.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QScrollBar>

#include "features/admin/catalog/product_list_model.hpp"
#include "services/catalog/csv/product_csv.hpp"
#include "tests/features/admin/product_pages_world.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_chip.hpp"

namespace tamberlo {
namespace {

using testing::kProductShop;
using testing::ProductPagesWorld;

// Day 0 sets no date, which gives a product without a known change time; other values are days of
// March 2026.
Product productAt(std::string id, std::string name, int day, double price = 20, std::string barcode = "") {
  Product p = ProductPagesWorld::product(std::move(id), std::move(name), price, std::move(barcode));
  if (day > 0) p.updatedAt = DateTime::local(2026, 3, day, 9, 0, 0);
  return p;
}

class AdminProductsPageTest : public ::testing::Test {
 protected:
  AdminProductsPage* open() {
    world.open("AdminProductsPage", world.a);
    auto* page = world.harness.window().findChild<AdminProductsPage*>();
    // The page may be missing if the route did not open, so the pointer can be null and some tests
    // assert on it first.
    if (page) waitSettled(page);
    return page;
  }
  void waitSettled(AdminProductsPage* page) {
    world.runUntil([page] { return page->settled(); });
  }
  std::vector<std::string> shownIds(AdminProductsPage* page) {
    // Waits first, so a change made just before the call is already in the order that is read.
    waitSettled(page);
    std::vector<std::string> ids;
    for (int row = 0; row < page->model()->rowCount(); ++row) ids.push_back(page->model()->entryAt(row).id);
    return ids;
  }
  // Pass confirm = false for input that does not get as far as the question, or when the test
  // wants to answer it itself.
  void import(const std::string& text, bool confirm = true) {
    // Set before the click, because the click is what asks for the file.
    world.pickText = text;
    world.click("product_import");
    if (confirm) EXPECT_TRUE(world.answerDialog("นำเข้า"));
    auto* page = world.harness.window().findChild<AdminProductsPage*>();
    // Both conditions are needed: the import must have ended, and the list must have taken up the
    // products it changed.
    world.runUntil([page] { return !page->importing() && page->settled(); });
  }

  // A sort is applied on a worker: the chip's tap, then until it shows.
  void sortBy(AdminProductsPage* page, const char* chip) {
    world.click(chip);
    ASSERT_TRUE(world.runUntil([page] { return page->settled(); }));
  }

  ProductPagesWorld world;
};

TEST_F(AdminProductsPageTest, TheRouteOpensNewestFirstAndTheSortChipsTurnAsTheyShould) {
  world.addProducts({productAt("p_old", "ข", 2), productAt("p_new", "ก", 9), productAt("p_none", "ค", 0)});
  AdminProductsPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_new", "p_old", "p_none"})) << "no date sorts as the oldest";
  EXPECT_EQ(page->summaryText(), "เรียง: วันที่แก้ไข · มาก → น้อย · 3 รายการ");
  // The chosen chip shows its direction, the others their own icon.
  auto icons = [this] {
    std::vector<std::optional<MaterialIcon>> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(world.visible<PosChip>(QString("product_sort_%1").arg(i))->glyph());
    return shown;
  };
  using Icons = std::vector<std::optional<MaterialIcon>>;
  EXPECT_EQ(icons(), (Icons{MaterialIcon("arrow_downward"), MaterialIcon("sort_by_alpha"), MaterialIcon("payments")}));
  // A tap on the chip already chosen turns the direction round; the undated product, being the
  // oldest, now comes first.
  sortBy(page, "product_sort_0");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_none", "p_old", "p_new"}));
  EXPECT_EQ(icons(), (Icons{MaterialIcon("arrow_upward"), MaterialIcon("sort_by_alpha"), MaterialIcon("payments")}));
  sortBy(page, "product_sort_0");
  EXPECT_EQ(page->summaryText(), "เรียง: วันที่แก้ไข · มาก → น้อย · 3 รายการ");
  // Another chip starts in its own direction, ascending for names, and the date chip goes back to
  // its own icon.
  sortBy(page, "product_sort_1");
  EXPECT_EQ(page->summaryText(), "เรียง: ชื่อ · น้อย → มาก · 3 รายการ");
  EXPECT_EQ(icons(), (Icons{MaterialIcon("schedule"), MaterialIcon("arrow_upward"), MaterialIcon("payments")}));
  // The names ก, ข and ค belong to p_new, p_old and p_none, so name order gives the same ids as
  // newest first.
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_new", "p_old", "p_none"}));
  sortBy(page, "product_sort_3");
  EXPECT_FALSE(page->query().ascending) << "price starts descending";
}

TEST_F(AdminProductsPageTest, CategoryKeysAndAChoiceThatLostItsProducts) {
  Product blankId = productAt("p_a", "ก", 1);
  // A blank category id counts as none, so the key falls back to the trimmed name; a product with
  // neither is uncategorized.
  blankId.categoryId = " ";
  blankId.categoryName = "  ขนม  ";
  Product none = productAt("p_b", "ข", 2);
  Product drink = productAt("p_c", "ค", 3);
  drink.categoryId = "c_drink";
  drink.categoryName = "เครื่องดื่ม";
  EXPECT_EQ(productCategoryKey(blankId), "name:ขนม");
  EXPECT_EQ(productCategoryKey(none), "uncategorized");
  world.addProducts({blankId, none, drink});
  AdminProductsPage* page = open();
  std::vector<std::string> labels;
  for (const auto& option : page->categoryOptions()) labels.push_back(option.label);
  // The entry for everything comes first and the one for products without a category last.
  EXPECT_EQ(labels, (std::vector<std::string>{"ทั้งหมด", "ขนม", "เครื่องดื่ม", "ไม่มีหมวดหมู่"}));
  page->selectCategory("id:c_drink");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_c"}));
  // Takes the only product out of the chosen category. The choice must stay, listed last with its
  // own label, and must not quietly fall back to showing everything.
  drink.categoryId = "c_other";
  world.a.hub.catalog.catalogIndexProvider().upsert(drink);
  touchCatalog(world.a.hub.catalog);
  // settled() may still be true from before the change, so the wait is also for the new last
  // option.
  world.runUntil([&] { return page->settled() && page->categoryOptions().back().key == "id:c_drink"; });
  EXPECT_EQ(page->categoryOptions().back().label, "หมวดหมู่ที่เลือก (ไม่มีสินค้า)");
  EXPECT_TRUE(shownIds(page).empty());
  EXPECT_EQ(page->emptyText(), "ไม่พบสินค้าตามเงื่อนไขที่เลือก");
}

TEST_F(AdminProductsPageTest, SearchFindsAnExactBarcodeAloneAndAScanResetsTheCategory) {
  world.addProducts({productAt("p_1", "ชา", 1, 20, "88512"), productAt("p_2", "กาแฟ", 2, 20, "8851234"),
                     productAt("p_3", "โกโก้", 3, 20, "99")});
  AdminProductsPage* page = open();
  // 88512 is also the start of p_2's barcode; a whole match has to hide the longer one.
  world.type("product_search", "88512");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_1"}));
  // No barcode is exactly 8851, so both that start with it are shown, newest first.
  world.type("product_search", "8851");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_2", "p_1"}));
  world.type("product_search", "กาแ");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_2"}));
  // p_3 has no category and would show under this choice as well, so the check of categoryKey is
  // what proves the reset. The spaces round the scanned code are trimmed.
  page->selectCategory("uncategorized");
  world.scanAnswer = " 99 ";
  world.click("product_search_scan");
  EXPECT_EQ(page->search()->text(), "99");
  EXPECT_EQ(page->query().categoryKey, "");
  EXPECT_EQ(shownIds(page), (std::vector<std::string>{"p_3"}));
}

TEST_F(AdminProductsPageTest, AnEmptyCatalogueSaysWhyNothingShows) {
  AdminProductsPage* page = open();
  EXPECT_EQ(page->emptyText(), "ยังไม่มีสินค้า");
  // The catalogue is still empty, but with a search typed the text speaks of the search and not of
  // a shop without products.
  world.type("product_search", "ชา");
  waitSettled(page);
  EXPECT_EQ(page->emptyText(), "ไม่พบสินค้าตามเงื่อนไขที่เลือก");
  world.click("product_export");
  EXPECT_EQ(world.noticeText(), "ยังไม่มีสินค้าให้ส่งออก");
}

TEST_F(AdminProductsPageTest, TheEditorOpensFromARowAndASaveEndsWithTheNotice) {
  world.addProducts({productAt("p_1", "ชา", 1)}, &world.a);
  AdminProductsPage* page = open();
  // Rows are drawn by a delegate and have no widget of their own, so the tap goes to the viewport
  // at the row's centre.
  const QRect row = page->list()->visualRect(page->model()->index(0));
  QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, row.center());
  world.settleFor(3);
  ASSERT_TRUE(world.editor());
  world.type("product_price", "35");
  world.click("product_save");
  // The editor closes when the save is through; only then is there a notice to look for.
  world.runUntil([&] { return !world.editor(); });
  world.settleFor(3);
  EXPECT_EQ(world.noticeText(), "บันทึกสินค้าแล้ว");
  waitSettled(page);
  EXPECT_EQ(page->model()->entryAt(0).price, 35);
  // Lets the save notice run out; otherwise the last check would still find it after the back
  // button.
  world.harness.advance(std::chrono::seconds(5));
  world.click("product_add");
  ASSERT_TRUE(world.editor());
  world.harness.click(world.editor()->findChild<PosChromeAppBar*>()->backButton()->button());
  world.settleFor(5);
  EXPECT_NE(world.noticeText(), "บันทึกสินค้าแล้ว") << "back shows no notice";
}

// Rows sit at fixed heights: after a scroll a tap opens the row under it,
// and the keys move along the rows and open the current one.
TEST_F(AdminProductsPageTest, ARowTappedAfterAScrollOrChosenByKeysOpensItsOwnProduct) {
  std::vector<Product> products;
  // Each product has its own day, so newest first is unambiguous: row 0 is p_28 and row 27 is p_1.
  for (int i = 1; i <= 28; ++i) products.push_back(productAt("p_" + std::to_string(i), "ชา " + std::to_string(i), i));
  world.addProducts(products, &world.a);
  AdminProductsPage* page = open();
  ASSERT_EQ(page->model()->rowCount(), 28);
  ProductListView* list = page->list();
  QScrollBar* bar = list->verticalScrollBar();
  // The scroll range is the rows plus the room at the end, less what is in sight.
  EXPECT_EQ(bar->maximum(),
            28 * ProductRowDelegate::kRowHeight + AdminProductsPage::kListEndRoom - list->viewport()->height());
  bar->setValue(bar->maximum());
  const QModelIndex last = page->model()->index(27);
  EXPECT_EQ(list->indexAt(list->visualRect(last).center()), last);
  // One pixel below the last row lies in the room at the end, where a tap must not open any
  // product.
  EXPECT_EQ(list->indexAt(QPoint(4, list->visualRect(last).bottom() + 1)), QModelIndex()) << "below the last row";
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(last).center());
  world.settleFor(3);
  ASSERT_TRUE(world.editor());
  EXPECT_EQ(world.editor()->form().name, page->model()->entryAt(27).name);
  world.harness.click(world.editor()->findChild<PosChromeAppBar*>()->backButton()->button());
  world.settleFor(5);
  ASSERT_FALSE(world.editor());

  // The list is still scrolled to its end, so Home and two Downs must also bring row 2 back into
  // sight.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 2);
  EXPECT_GE(list->visualRect(list->currentIndex()).top(), 0) << "the current row is scrolled into sight";
  QTest::keyClick(list, Qt::Key_Return);
  world.settleFor(3);
  ASSERT_TRUE(world.editor());
  EXPECT_EQ(world.editor()->form().name, page->model()->entryAt(2).name);
}

TEST_F(AdminProductsPageTest, ImportAppliesStoresAndReportsTheRows) {
  // The file's "cola" carries barcode 222 and not 111, so it can only find this product by name,
  // with case and outer spaces ignored.
  Product cola = productAt("p_cola", "  Cola ", 1, 15, "111");
  cola.hasVat = true;
  world.addProducts({cola}, &world.a);
  AdminProductsPage* page = open();
  import(
      "ชื่อสินค้า,บาร์โค้ด,ราคาขาย,ต้นทุน,หมวดหมู่,หน่วย,สต็อก,VAT\n"
      "cola,222,18,10,Drinks,ขวด,,\n"
      "ฟรี,,0,,,,,\n"
      "ลบ,,-3,,,,,\n"
      "ชา,333,25,12,drinks,ซอง,7,\n");
  // cola updates the stored product, ชา is new, and the rows priced 0 and -3 are skipped.
  EXPECT_EQ(world.noticeText(), "นำเข้าแล้ว · ใหม่ 1 · อัปเดต 1 · ข้าม 2");
  const CatalogIndex& index = world.a.hub.catalog.catalogIndexProvider();
  const Product* updated = index.byId("p_cola");
  ASSERT_TRUE(updated);
  // The imported code goes to the front and the old one is kept, so labels already printed still
  // scan.
  EXPECT_EQ(updated->barcodes, (std::vector<std::string>{"222", "111"}));
  EXPECT_TRUE(updated->hasVat) << "an empty VAT cell leaves the flags";
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_cola"), 0) << "no stock value sets 0";
  const Product* tea = index.byBarcode("333");
  ASSERT_TRUE(tea);
  // For a new product the empty VAT cell leaves both flags off, there being no earlier value to
  // keep.
  EXPECT_FALSE(tea->hasVat || tea->vatExempt);
  // The second spelling joins the category made by the first, so both products share one id.
  ASSERT_EQ(world.a.hub.catalog.categoriesProvider.value().size(), 1u) << "Drinks and drinks are one category";
  EXPECT_EQ(tea->categoryId, updated->categoryId);
  EXPECT_EQ(shownIds(page).size(), 2u);

  // After a restart the imported products are there.
  DurableTextStore durable(world.cloud.a.preferences, world.cloud.a.fence);
  // A second store over the same preferences has only what was written there to go by, as after a
  // restart.
  ShopProductPatchStore restarted(world.cloud.a.till.services(), durable, world.cloud.a.preferences);
  const ProductPatchSet set = world.settle(restarted.loadAll(kProductShop));
  ASSERT_TRUE(set.find(tea->id));
  EXPECT_EQ(ShopProductPatchStore::productFromPatch(*set.find(tea->id))->price, 25);
  ASSERT_TRUE(set.find("p_cola"));
  EXPECT_EQ(set.find("p_cola")->at("price").get<double>(), 18);
}

TEST_F(AdminProductsPageTest, ARefusedImportWriteShowsItsMessageAndPutsTheCatalogueBack) {
  world.addProducts({productAt("p_cola", "Cola", 1, 15, "111")}, &world.a);
  AdminProductsPage* page = open();
  // Switched on after the page is open, so that only the import's own write fails.
  world.cloud.a.preferences.failWrites(true);
  import("ชื่อสินค้า,บาร์โค้ด,ราคาขาย\nCola,111,99\nใหม่,555,10\n");
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  const CatalogIndex& index = world.a.hub.catalog.catalogIndexProvider();
  // The price of 99, the new product and the stock change must all be undone in memory too;
  // otherwise the till would sell by data that was not stored.
  EXPECT_EQ(index.byId("p_cola")->price, 15);
  EXPECT_FALSE(index.byBarcode("555"));
  // The import would have set the stock to 0, as the file has no stock value; 10 is what the
  // product had before.
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p_cola"), 10);
  EXPECT_EQ(shownIds(page).size(), 1u);
}

TEST_F(AdminProductsPageTest, ImportProblemsFailuresAndCancelsChangeNothing) {
  world.addProducts({productAt("p_cola", "Cola", 1, 15)}, &world.a);
  open();
  import("ชื่อสินค้า,ราคาขาย\nชา,abc\n", false);
  // The notice quotes the cell that could not be read, so the user can find it in the file.
  EXPECT_TRUE(world.noticeText().contains("abc")) << world.noticeText().toStdString();
  import("ชื่อสินค้า,ราคาขาย\n", false);
  // A file with nothing but its header line is reported, and no question is asked.
  EXPECT_EQ(world.noticeText(), "ไม่พบแถวสินค้าในไฟล์");
  world.pickFailure = "เลือกไฟล์รองรับบนเว็บเท่านั้น";
  import("", false);
  EXPECT_EQ(world.noticeText(), "เปิดไฟล์ไม่สำเร็จ: เลือกไฟล์รองรับบนเว็บเท่านั้น");
  // A scripted failure stays in force until it is cleared, and the next import needs the picker to
  // work.
  world.pickFailure.reset();
  import("ชื่อสินค้า,ราคาขาย\nชา,10\n", false);
  // This file is good and gets as far as the question; the test cancels it there, and the one
  // product stays alone.
  ASSERT_TRUE(world.answerDialog("ยกเลิก"));
  EXPECT_EQ(world.a.hub.catalog.catalogIndexProvider().length(), 1u);
}

TEST_F(AdminProductsPageTest, ExportAndSampleGoThroughTheFileDialogs) {
  world.addProducts({productAt("p_b", "b", 1), productAt("p_a", "B", 2), productAt("p_c", "a", 3)}, &world.a);
  open();
  world.click("product_export");
  ASSERT_EQ(world.downloads.size(), 1u);
  // The name carries the date and time of the world's clock, 10 March 2026 at 09:00.
  EXPECT_EQ(world.downloads[0].first, "tamberlo-products-20260310-0900.csv");
  const std::string& csv = world.downloads[0].second;
  // Capital B (66) comes before small a (97) in code units, whereas an order that ignored case
  // would put a first.
  EXPECT_LT(csv.find("\nB,"), csv.find("\na,")) << "by name in code units";
  EXPECT_EQ(world.noticeText(), "ส่งออก 3 รายการแล้ว");
  world.downloadFailure = "ดาวน์โหลดไฟล์รองรับบนเว็บเท่านั้น";
  world.click("product_sample");
  EXPECT_EQ(world.noticeText(), "ดาวน์โหลดไม่สำเร็จ: ดาวน์โหลดไฟล์รองรับบนเว็บเท่านั้น");
  world.downloadFailure.reset();
  world.click("product_sample");
  EXPECT_EQ(world.noticeText(), "ดาวน์โหลดไฟล์ตัวอย่างแล้ว");
  // The sample is handed over exactly as ProductCsv builds it; back() skips the export recorded
  // before it.
  EXPECT_EQ(world.downloads.back().second, ProductCsv::sampleCsv());
}

// Beside the hub's side menu of a 1280 × 720 window the list keeps the
// height the controls above it leave, and the room for the floating button
// comes after the last row, not off the rows in sight.
TEST_F(AdminProductsPageTest, TheListUsesTheHeightLeftToIt) {
  // Leaves 1015 by 652 for the page, set before it opens so that its first layout already has this
  // size.
  world.harness.resize({1280 - 265, 720 - 68});
  std::vector<Product> products;
  for (int i = 0; i < 30; ++i) products.push_back(productAt("p_" + std::to_string(i), "สินค้า " + std::to_string(i), 1));
  world.addProducts(products);
  AdminProductsPage* page = open();
  ASSERT_TRUE(page);
  world.settleFor(3);
  ProductListView* list = page->list();
  const int rowHeight = ProductRowDelegate::kRowHeight;
  // At least four whole rows must remain visible below the controls.
  EXPECT_GE(list->viewport()->height(), 4 * rowHeight);
  // The list's lower edge is mapped to the page's coordinates, since the list may be nested in
  // other widgets.
  EXPECT_EQ(list->mapTo(page, QPoint(0, list->height())).y(), page->height()) << "the list reaches the page's end";
  // The room at the end belongs to the scroll range; taken off the viewport instead, it would cost
  // rows in sight.
  EXPECT_EQ(list->verticalScrollBar()->maximum(),
            30 * rowHeight + AdminProductsPage::kListEndRoom - list->viewport()->height());
}

}  // namespace
}  // namespace tamberlo
