/*
 * Checks the page that ties a pack, such as a crate, to the single pieces it holds. Tests cover
 * the list of links with its filters, breaking packs into pieces, and making or removing a link
 * through the sheet and the product picker. Stock lives in the ledger, is mirrored in the
 * catalogue index and is stored as product patches, so a test often checks more than one of them.
 * Storing takes time, which is why tests wait with settleUntil on the stored patch before looking
 * at the rest.
 */
#include "features/admin/stock/pack_stock_page.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "features/admin/stock/pack_link_sheet.hpp"
#include "features/admin/stock/pack_product_picker.hpp"
#include "services/catalog/catalog_stock_patch.hpp"
#include "tests/features/admin/stock_count_world.hpp"
#include "ui/controls/lazy_row_list.hpp"

namespace tamberlo {
namespace {

using testing::StockCountWorld;

// Here qty is the number of pieces in one pack, while stock counts whole packs.
Product packOf(std::string id, std::string name, std::string unit, std::string pieceId, double qty, double stock = 0,
               std::string barcode = "") {
  Product p = StockCountWorld::product(std::move(id), std::move(name), stock, std::move(barcode));
  return p.copyWith(
      {.unit = std::move(unit), .packOfId = std::optional<std::string>(std::move(pieceId)), .packQty = qty});
}
// Pieces are counted in "ขวด", the unit that the notices and stock labels below show.
Product pieceOf(std::string id, std::string name, double stock = 0, std::string barcode = "") {
  return StockCountWorld::product(std::move(id), std::move(name), stock, std::move(barcode)).copyWith({.unit = "ขวด"});
}

std::vector<std::string> packIds(const std::vector<PackLinkRow>& rows) {
  std::vector<std::string> ids;
  for (const PackLinkRow& row : rows) ids.push_back(row.pack.id);
  return ids;
}

class PackStockTest : public ::testing::Test {
 protected:
  // Four packs but only two valid links: "orphan" points to a product that is not in the
  // catalogue, and "off" has a quantity of 0. Neither may ever be listed.
  PackStockTest() {
    world.addProducts(
        {pieceOf("water", "น้ำดื่ม", 10, "885100"), pieceOf("soda", "โซดา", 0, "885200"),
         packOf("crate", "น้ำดื่มลัง", "ลัง", "water", 12, 3, "885101"), packOf("six", "โซดาแพ็ค", "แพ็คใหญ่", "soda", 6, 1),
         packOf("orphan", "ของหาย", "กล่อง", "gone", 10, 1), packOf("off", "ยกเลิกแล้ว", "ลัง", "water", 0, 1)});
  }
  CatalogIndex& index() { return world.a.hub.catalog.catalogIndexProvider(); }
  StockLedger& ledger() { return world.a.hub.stockLedgerProvider(); }
  AdminPackStockPage* open() {
    // The page and its service share one ledger and one catalogue, so a break made by the service
    // shows up in what the page lists.
    auto* page = new AdminPackStockPage(
        {.shared = world.a.hub,
         .ledger = world.a.hub.stockLedgerProvider(),
         .packs = PackStockService(world.a.hub.catalog, world.a.hub.stockLedgerProvider(), world.a.patches),
         .clock = world.cloud.clock,
         .back = [] {}});
    world.harness.mount(page);
    world.settleFor(2);
    return page;
  }
  // The product the stored patch gives back after a restart.
  std::optional<Product> stored(const std::string& id) {
    const ProductPatchSet set = world.patchesOf(world.a);
    const ProductPatch* patch = set.find(id);
    // Nothing comes back until a patch for this product has been stored, so callers test the
    // result before using it.
    if (!patch) return std::nullopt;
    return Product::fromJson(*patch);
  }
  template <class W>
  W* top() {
    return world.harness.navigator().top()->findChild<W*>();
  }
  StockCountWorld world;
};

TEST_F(PackStockTest, LinksFollowTheFilterWordAndTheSearch) {
  const struct {
    PackFilter filter;
    std::string search;
    std::vector<std::string> packs;
  } cases[] = {
      {PackFilter::all, "", {"crate", "six"}},  // by pack name; no piece or no quantity: not listed
      {PackFilter::pack, "", {"six"}},          // "แพ็ค" within a longer unit
      {PackFilter::crate, "", {"crate"}},       {PackFilter::box, "", {}},
      {PackFilter::all, " 885100 ", {"crate"}},  // the piece's barcode
      {PackFilter::all, "โซดา", {"six"}},        // the piece's name
      {PackFilter::crate, "โซดา", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(packIds(packLinks(index(), ledger(), c.filter, c.search)), c.packs) << c.search;
  }
  const auto rows = packLinks(index(), ledger(), PackFilter::crate, "");
  EXPECT_EQ(rows[0].pack.stock, 3);
  EXPECT_EQ(rows[0].piece.stock, 10);
  // Text for reading groups the thousands. The sheet's own text has plain digits and keeps
  // decimals such as 2.125.
  EXPECT_EQ(packQty(1500), "1,500");
  EXPECT_EQ(PackLinkSheet::qtyText(1500), "1500");
  EXPECT_EQ(PackLinkSheet::qtyText(2.125), "2.125");
}

TEST_F(PackStockTest, ThePageBreaksPacksAndStoresTheChangeAsPatches) {
  AdminPackStockPage* page = open();
  ASSERT_EQ(page->list()->count(), 2);
  // Row 0 is the crate because links are sorted by pack name.
  world.harness.click(page->list()->rowWidget(0)->findChild<QPushButton*>("packBreak_crate"));
  world.settleFor(2);
  auto* field = world.harness.window().findChild<QLineEdit*>("packBreakQty");
  ASSERT_NE(field, nullptr);
  // The amount is preset to one pack.
  EXPECT_EQ(field->text(), "1");
  field->setText("2");
  world.harness.click(world.harness.window().findChild<QPushButton*>("packBreakConfirm"));
  // Two crates of 12 give 24 bottles: water goes from 10 to 34 and crates from 3 to 1. Waiting on
  // the stored patch covers the slowest step, so the checks below need no further wait.
  ASSERT_TRUE(world.settleUntil([&] { return stored("water") && stored("water")->stock == 34; }));
  EXPECT_EQ(world.noticeText(), "แตก 2 ลัง → ได้ 24 ขวด");
  EXPECT_EQ(ledger().of("water"), 34);
  EXPECT_EQ(page->list()->rowWidget(0)->findChild<QLabel*>("packStocks")->text(), "สต็อกลัง: 1    สต็อกขวด: 34");
  const std::optional<Product> water = stored("water");
  ASSERT_TRUE(water);
  EXPECT_EQ(water->stock, 34) << "a break is stored, so a catalogue load keeps it";
  EXPECT_EQ(stored("crate")->stock, 1);

  // Blank, "0" and "." do nothing.
  for (const char* text : {"", "0", "."}) {
    world.harness.click(page->list()->rowWidget(0)->findChild<QPushButton*>("packBreak_crate"));
    world.settleFor(2);
    world.harness.window().findChild<QLineEdit*>("packBreakQty")->setText(text);
    world.harness.click(world.harness.window().findChild<QPushButton*>("packBreakConfirm"));
    world.settleFor(2);
    EXPECT_EQ(ledger().of("crate"), 1) << text;
  }
}

TEST_F(PackStockTest, ASaleWhileThePageIsOpenShowsAtOnce) {
  AdminPackStockPage* page = open();
  // A bill of one crate, taken off stock as the till's bill pages do: every
  // move of the ledger bumps the catalogue revision the page rebuilds on.
  Sale sale;
  sale.id = "s1";
  sale.storeId = testing::kCountShop;
  CartLine line;
  line.lineId = "s1-0";
  line.productId = "crate";
  line.qty = 1;
  sale.lines.push_back(line);
  // The ledger books the sale first and its result tells the catalogue what to update. One crate
  // sold takes 1 off the packs (3 to 2) and 12 off the bottles (10 to -2), so a stock figure may
  // fall below zero.
  patchCatalogStock(world.a.hub.catalog, ledger(), ledger().applySale(sale));
  world.settleFor(2);
  EXPECT_EQ(page->list()->rowWidget(0)->findChild<QLabel*>("packStocks")->text(), "สต็อกลัง: 2    สต็อกขวด: -2");
}

TEST_F(PackStockTest, ABreakConfirmedAfterThePageClosedStillMovesTheStockWithoutANotice) {
  AdminPackStockPage* page = open();
  world.harness.click(page->list()->rowWidget(0)->findChild<QPushButton*>("packBreak_crate"));
  world.settleFor(2);
  // Two routes are open: the page at the bottom and the break sheet above it.
  ASSERT_EQ(world.harness.navigator().depth(), 2);
  // A sale meanwhile rebuilds the cards; the break keeps the row it was opened with.
  touchCatalog(world.a.hub.catalog);
  // Removes the page from under the sheet, which stays open and can still be confirmed.
  world.harness.navigator().remove(world.harness.navigator().routes().front());
  world.settleFor(2);
  world.harness.window().findChild<QLineEdit*>("packBreakQty")->setText("1");
  world.harness.click(world.harness.window().findChild<QPushButton*>("packBreakConfirm"));
  // One crate of 12 is broken: water rises from 10 to 22 and crates drop from 3 to 2, in the
  // ledger and in the stored patches alike.
  ASSERT_TRUE(world.settleUntil([&] { return stored("water") && stored("water")->stock == 22; }));
  EXPECT_EQ(ledger().of("crate"), 2);
  EXPECT_EQ(ledger().of("water"), 22);
  EXPECT_EQ(index().byId("water")->stock, 22);
  EXPECT_EQ(stored("crate")->stock, 2);
  // The stock moves without its page, but the notice is left out once the page is gone.
  EXPECT_TRUE(world.noticeText().isEmpty());
}

TEST_F(PackStockTest, TheEditorLinksThroughThePickerAndTheLinkIsStored) {
  // With the two valid links removed, the page starts empty even though "orphan" and "off" are
  // still in the catalogue.
  index().remove("crate");
  index().remove("six");
  touchCatalog(world.a.hub.catalog);
  AdminPackStockPage* page = open();
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(page->emptyLabel()->text(), "ยังไม่มีการผูกสต็อก\nกด “ผูกสต็อก” เพื่อเชื่อม ลัง/แพ็ค/กล่อง กับชิ้น");
  // Added after the page was opened, and later found in the picker by its barcode.
  index().upsert(pieceOf("crate2", "น้ำดื่มลังใหม่", 2, "885300"));
  world.harness.click(page->addButton());
  world.settleFor(2);
  auto* sheet = world.harness.window().findChild<PackLinkSheet*>();
  ASSERT_NE(sheet, nullptr);
  // Nothing has been chosen yet, so saving only asks for the two products and the sheet stays
  // open.
  world.harness.click(sheet->saveButton());
  EXPECT_EQ(world.noticeText(), "เลือกสินค้าแม่และสินค้าชิ้น");

  world.harness.click(sheet->pieceTile());
  world.settleFor(2);
  auto* picker = world.harness.window().findChild<PackProductPicker*>();
  ASSERT_NE(picker, nullptr);
  // An unknown code leaves the picker open and puts the code into its search field. A known one
  // chooses the product and returns to the sheet.
  picker->selectBarcode("999");
  EXPECT_EQ(world.noticeText(), "ไม่พบสินค้าบาร์โค้ด 999");
  EXPECT_EQ(picker->search()->text(), "999");
  picker->selectBarcode("885100");
  world.settleFor(3);
  // The example sentence now uses the unit of the chosen piece.
  EXPECT_NE(sheet->example()->text().indexOf("ขวด"), -1);

  world.harness.click(sheet->packTile());
  world.settleFor(2);
  // This is a new picker, so the pointer from the first one must not be used again.
  picker = world.harness.window().findChild<PackProductPicker*>();
  // The barcode that worked a moment ago is refused now, because the same product is already the
  // piece of this link.
  picker->selectBarcode("885100");
  EXPECT_EQ(world.noticeText(), "สินค้าแม่และสินค้าชิ้นต้องเป็นคนละสินค้า") << "the piece is excluded";
  picker->selectBarcode("885300");
  world.settleFor(3);

  // Both products are set, so the quantity is the only thing left that can stop the save.
  sheet->qtyField()->setText("0");
  world.harness.click(sheet->saveButton());
  EXPECT_EQ(world.noticeText(), "ใส่จำนวนให้มากกว่า 0");
  sheet->setUnit("ลัง");
  sheet->qtyField()->setText("12");
  world.harness.click(sheet->saveButton());
  // Waits for the piece's side of the link. The link is held on both products: the pack names its
  // piece and quantity, and the piece names the pack to break.
  ASSERT_TRUE(world.settleUntil([&] { return stored("water") && stored("water")->breakPackId; }));
  EXPECT_EQ(world.noticeText(), "ผูกแล้ว · 1 ลัง = 12 ขวด");
  EXPECT_EQ(packIds(page->links()), std::vector<std::string>{"crate2"});
  const std::optional<Product> pack = stored("crate2");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->packOfId, "water");
  EXPECT_EQ(pack->packQty, 12);
  EXPECT_EQ(pack->unit, "ลัง");
  EXPECT_EQ(stored("water")->breakPackId, "crate2");

  // Unlinked after "ยกเลิกการผูก"; the stored patch says so too.
  page->unlink(*index().byId("crate2"));
  world.settleFor(2);
  // Unlinking asks first, and nothing is changed until this button is pressed.
  ASSERT_TRUE(world.clickDialogButton("ยกเลิกการผูก"));
  ASSERT_TRUE(world.settleUntil([&] { return !stored("water")->breakPackId; }));
  EXPECT_TRUE(page->links().empty());
  // A quantity of 0 is how a removed link is stored, and it keeps the pack out of the list just as
  // it does for "off".
  EXPECT_EQ(stored("crate2")->packQty, 0);
  EXPECT_FALSE(stored("water")->breakPackId);
}

}  // namespace
}  // namespace tamberlo
