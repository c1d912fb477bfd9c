/*
 * Tests the sheet that holds the edits of a stock count, without any widgets. Texts go in through
 * the setters, which parse them and either store, clear or ignore a value. Differences, profit,
 * save entries and the export are then worked out from those edits together with the catalog index
 * and the stock ledger. The last test covers lines arriving from the shared draft and marks of
 * lines already applied, both of which have to spare what was edited locally.
 */
#include "features/admin/stock/stock_count_sheet.hpp"

#include <gtest/gtest.h>

#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

Product sheetProduct(std::string id, std::string name, double cost, double price,
                     std::vector<std::string> barcodes = {}) {
  Product p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.cost = cost;
  p.price = price;
  p.barcodes = std::move(barcodes);
  return p;
}

// p1 has a cost and a stock of 10, while p2 has cost 0 and no stock set, for the cases where
// profit or a count is missing.
class StockCountSheetTest : public ::testing::Test {
 protected:
  StockCountSheetTest() {
    index.upsert(sheetProduct("p1", "น้ำปลา", 12, 20, {"885001"}));
    index.upsert(sheetProduct("p2", "ไข่, เบอร์ 2", 0, 5));
    ledger.set("p1", 10);
  }
  CatalogIndex index;
  StockLedger ledger;
  StockCountSheet sheet{index, ledger};
};

TEST_F(StockCountSheetTest, CountTextsAreReadOrIgnored) {
  struct Case {
    const char* text;
    bool accepted;
    // The order matters, since the cases share one sheet. A rejected text leaves the stored count
    // alone, so "1.2.3" and "." both still find the 2.5 set just before them, and the empty text
    // then removes it.
    std::optional<double> stored;
  } cases[] = {{"12", true, 12},      {" 1,250 ", true, 1250}, {"2.5", true, 2.5},      {".5", true, 0.5},
               {"1.2.3", false, 2.5}, {".", false, 2.5},       {"", true, std::nullopt}};
  for (const Case& c : cases) {
    if (c.text == std::string("1.2.3")) sheet.setCounted("p1", "2.5");
    EXPECT_EQ(sheet.setCounted("p1", c.text), c.accepted) << c.text;
    const auto found = sheet.counted().find("p1");
    EXPECT_EQ(found == sheet.counted().end() ? std::nullopt : std::optional(found->second), c.stored) << c.text;
  }
  // The last case removed the count, yet the product stays listed, and it is listed once after
  // several counts.
  EXPECT_EQ(sheet.scannedIds(), std::vector<std::string>{"p1"}) << "a count lists the product";
}

TEST_F(StockCountSheetTest, VarianceNeedsMoreThanATenThousandth) {
  struct Case {
    const char* count;
    bool variance;
  } cases[] = {{"10", false}, {"10.0001", false}, {"10.0002", true}, {"9", true}};
  for (const Case& c : cases) {
    sheet.setCounted("p1", c.count);
    EXPECT_EQ(sheet.inVariance("p1"), c.variance) << c.count;
  }
  // The last case left a count of 9 against a stock of 10.
  EXPECT_EQ(sheet.difference("p1"), -1);
  EXPECT_FALSE(sheet.difference("p2")) << "no count, no difference";
}

TEST_F(StockCountSheetTest, MoneyEqualToTheProductsOwnIsNoEdit) {
  EXPECT_TRUE(sheet.setCost("p1", "13"));
  EXPECT_EQ(sheet.editCount(), 1u);
  // Only 0.00005 away from the product's own 12, so it also takes back the 13 entered before.
  EXPECT_TRUE(sheet.setCost("p1", "12.00005"));
  EXPECT_TRUE(sheet.costEdits().empty()) << "within 0.0001 of the product's cost";
  EXPECT_TRUE(sheet.setPrice("p1", "25"));
  EXPECT_FALSE(sheet.setPrice("p1", "-1")) << "a negative price is ignored";
  EXPECT_EQ(sheet.priceEdits().at("p1"), 25);
  // Uses the edited price with the product's own cost: (25 - 12) / 12 is 108.333 percent.
  EXPECT_NEAR(*sheet.profitOf(*index.byId("p1")), 108.333, 0.001);
  // The profit is a share of the cost, so a cost of 0 would mean dividing by zero.
  EXPECT_FALSE(sheet.profitOf(*index.byId("p2"))) << "cost 0: no profit";
  sheet.setCounted("p2", "3");
  EXPECT_EQ(sheet.editedIds(), (std::vector<std::string>{"p2", "p1"})) << "counted ids first";

  // A save takes each product's own values and the time of its line.
  const DateTime lineTime = DateTime::local(2026, 3, 10, 9);
  const DateTime now = DateTime::local(2026, 3, 10, 10);
  sheet.setLineAt("p2", lineTime);
  // Only the price of p1 is still edited. The count and cost stay empty, so the entry does not
  // carry values nobody changed.
  const StockCountEntry priced = sheet.entryOf("p1", now);
  EXPECT_EQ(priced.count, std::nullopt);
  EXPECT_EQ(priced.cost, std::nullopt);
  EXPECT_EQ(priced.price, 25);
  EXPECT_EQ(priced.line.at, now) << "no line yet: stamped now";
  const StockCountEntry counted = sheet.entryOf("p2", now);
  EXPECT_EQ(counted.count, 3);
  EXPECT_EQ(counted.line.qty, 3);
  EXPECT_EQ(counted.line.at, lineTime);
}

// strip keeps the digits as they are, qty groups thousands and rounds to three decimals, and pct
// rounds to one: 1234.5678 gives "1234.5678", "1,234.568" and "1,234.6".
TEST_F(StockCountSheetTest, NumberTexts) {
  struct Case {
    double value;
    const char* strip;
    const char* qty;
    const char* pct;
  } cases[] = {{12, "12", "12", "12"},           {2.5, "2.5", "2.5", "2.5"},
               {0.125, "0.125", "0.125", "0.1"}, {1234.5678, "1234.5678", "1,234.568", "1,234.6"},
               {-3, "-3", "-3", "-3"},           {0, "0", "0", "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(StockCountSheet::strip(c.value), c.strip);
    EXPECT_EQ(StockCountSheet::qty(c.value), c.qty);
    EXPECT_EQ(StockCountSheet::pct(c.value), c.pct);
  }
}

TEST_F(StockCountSheetTest, ExportQuotesAndGuardsTextCellsOnly) {
  index.upsert(sheetProduct("p3", "=SUM(A1)", 10, 8));
  index.upsert(sheetProduct("p4", "ชา \"เขียว\"", 10, 8));
  sheet.setCounted("p1", "7");
  sheet.setCountedBy("p1", "+แก้ว");
  const std::vector<const Product*> rows = {index.byId("p3"), index.byId("p2"), index.byId("p1"), index.byId("p4")};
  // The rows come out in the order given. A text starting with = or + gets a leading apostrophe so
  // that a spreadsheet does not run it as a formula, while the number -20 stays bare. A comma or a
  // quote puts the cell in quotes, with inner quotes doubled. Cells without a count, or without a
  // profit because the cost is 0, stay empty.
  const std::string csv = sheet.exportCsv(rows);
  EXPECT_EQ(csv,
            "ชื่อสินค้า,หน่วย,ต้นทุน,ราคาขาย,กำไร%,สต็อกเดิม,สต็อกปัจจุบัน(นับได้),ส่วนต่าง,นับโดย,บาร์โค้ด\n"
            "'=SUM(A1),ชิ้น,10,8,-20,0,,,,\n"
            "\"ไข่, เบอร์ 2\",ชิ้น,0,5,,0,,,,\n"
            "น้ำปลา,ชิ้น,12,20,66.66666666666666,10,7,-3,'+แก้ว,885001\n"
            "\"ชา \"\"เขียว\"\"\",ชิ้น,10,8,-20,0,,,,");
  // Without products only the header is left, and no line break follows it.
  EXPECT_EQ(sheet.exportCsv({}), "ชื่อสินค้า,หน่วย,ต้นทุน,ราคาขาย,กำไร%,สต็อกเดิม,สต็อกปัจจุบัน(นับได้),ส่วนต่าง,นับโดย,บาร์โค้ด");
}

TEST_F(StockCountSheetTest, PulledLinesLeaveLocalEditsAndAppliedLinesLeaveThePage) {
  const DateTime at = DateTime::local(2026, 3, 10, 9, 0, 0);
  sheet.setCounted("p1", "4");
  StockCountDraft draft;
  draft.set("p1", {.productId = "p1", .qty = 9, .by = "บี", .at = at});
  draft.set("p2", {.productId = "p2", .price = 6, .by = "", .at = at});
  // p1 is named as edited here, so its count of 4 wins over the pulled 9, but the name of the
  // counter is still taken over.
  sheet.applyDraftLines(draft, {"p1"});
  EXPECT_EQ(sheet.counted().at("p1"), 4) << "locally edited";
  EXPECT_EQ(sheet.countedBy().at("p1"), "บี");
  EXPECT_EQ(sheet.priceEdits().at("p2"), 6);
  EXPECT_FALSE(sheet.countedBy().contains("p2")) << "a blank name changes nothing";

  StockCountAppliedMarks marks;
  marks.add("p2", at);
  marks.add("p1", at);
  // Both products have a mark, but p1 is again named as edited here, so only p2 is dropped and
  // returned.
  EXPECT_EQ(sheet.dropApplied(marks, {"p1"}), std::vector<std::string>{"p2"});
  EXPECT_TRUE(sheet.priceEdits().empty());
  EXPECT_EQ(sheet.counted().at("p1"), 4) << "typed here: newer than any mark";
}

}  // namespace
}  // namespace tamberlo
