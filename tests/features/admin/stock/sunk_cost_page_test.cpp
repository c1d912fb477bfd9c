/*
 * Checks how products are grouped by the days since they last sold, and how the page shows those
 * groups. The report tests need no window: sunkCostLastSales reduces sales to one date per
 * product, and buildSunkCostReport joins those dates with the catalogue rows into ranges with
 * cost, pieces and share. The page tests let the page build the same report from the shop's own
 * catalogue, ledger and sale queue, then select ranges through its cards.
 */
#include "features/admin/stock/sunk_cost_page.hpp"
#include "features/admin/stock/sunk_cost_range_card.hpp"
#include "features/admin/stock/sunk_cost_row.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/features/admin/stock_report_world.hpp"
#include "ui/controls/lazy_row_list.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::StockReportWorld;

// The clock stands at 5 March 2026, 12:00 local.
Sale soldAt(const std::string& id, const std::string& productId, DateTime at, std::string shop = kReportShop) {
  Sale sale;
  sale.id = id;
  sale.receiptNo = id;
  sale.storeId = std::move(shop);
  sale.createdAt = at;
  CartLine line;
  line.productId = productId;
  line.name = productId;
  line.qty = 1;
  line.unitPrice = 20;
  sale.lines = {line};
  sale.subtotal = 20;
  sale.total = 20;
  return sale;
}

std::shared_ptr<const Sale> shared(Sale sale) { return std::make_shared<const Sale>(std::move(sale)); }

struct SunkItem {
  std::string id;
  double stock;
  double cost = 10;
  double price = 20;
};
SunkItem item(std::string id, double stock, double cost = 10, double price = 20) { return {id, stock, cost, price}; }
// The catalogue rows of the items, each named by its id.
StockCatalogRows rowsOf(const std::vector<SunkItem>& items) {
  StockCatalogRows rows;
  for (const SunkItem& i : items) rows.add(i.id, i.id, i.cost, i.price, i.stock);
  return rows;
}

// Which range each product lands in, -1 for none.
std::map<std::string, int> placesOf(const SunkCostReport& report) {
  // A product in no range gets no entry, so comparing the whole map also shows which products the
  // report left out.
  std::map<std::string, int> places;
  for (size_t i = 0; i < report.ranges.size(); ++i) {
    for (const SunkCostRow& row : report.ranges[i].rows) places[row.productId] = static_cast<int>(i);
  }
  return places;
}

TEST(SunkCostReport, ProductsFallIntoTheRangeOfTheirDaysSinceTheLastSale) {
  // The sale at 23:59 is two minutes old here, yet counts as one day ago: days are told apart by
  // date and not by elapsed hours.
  const DateTime now = DateTime::local(2026, 3, 5, 0, 1);
  const std::vector<std::shared_ptr<const Sale>> sales = {
      shared(soldAt("s1", "yesterday", DateTime::local(2026, 3, 4, 23, 59))),
      shared(soldAt("s2", "today", DateTime::local(2026, 3, 5, 0, 0))),
      shared(soldAt("s3", "d30", DateTime::local(2026, 2, 3, 9))),
      shared(soldAt("s4", "d31", DateTime::local(2026, 2, 2, 9))),
      shared(soldAt("s5", "d10zero", DateTime::local(2026, 2, 23, 9))),
      shared(soldAt("s6", "voidedOnly", DateTime::local(2026, 3, 1, 9)).copyWith({.status = SaleStatus::voided})),
      shared(soldAt("s7", "otherShop", DateTime::local(2026, 2, 27, 9), "0899999999")),
      shared(soldAt("s8", "tomorrow", DateTime::local(2026, 3, 6, 9))),
  };
  const SunkCostReport report =
      buildSunkCostReport(rowsOf({item("yesterday", 5), item("today", 5), item("d30", 5), item("d31", 5),
                                  item("d10zero", 0), item("voidedOnly", 0), item("neverSold", 3),
                                  item("neverSoldZero", 0), item("otherShop", 1), item("tomorrow", 4)}),
                          sunkCostLastSales(sales), now, 80);
  // From 5 March, 3 February is 30 days back and falls in range 4, while 2 February is 31 days
  // back and falls in range 5. 23 February gives 10 days and range 2. 27 February gives 6 days and
  // range 1, although that sale belongs to another shop. Sales dated today or tomorrow leave their
  // product out. Without a sale that counts, a product needs stock to appear: neverSold does,
  // voidedOnly and neverSoldZero do not.
  EXPECT_EQ(placesOf(report),
            (std::map<std::string, int>{
                {"yesterday", 0}, {"d30", 4}, {"d31", 5}, {"d10zero", 2}, {"neverSold", 5}, {"otherShop", 1}}));
  const SunkCostRow& never =
      report.ranges[5].rows[0].productId == "neverSold" ? report.ranges[5].rows[0] : report.ranges[5].rows[1];
  EXPECT_EQ(never.days, kNeverSoldDays);
  EXPECT_FALSE(never.lastSale);
  // d10zero has no stock left but does have a sale, so it stays listed with a value of 0.
  EXPECT_EQ(report.ranges[2].rows[0].value, 0);
}

TEST(SunkCostReport, ValuesSharesAndOrderWithinARange) {
  const DateTime now = DateTime::local(2026, 3, 5, 12);
  // Never sold: all in the open range. Cost 0 and price 50 at 80 % is 40 a piece.
  const SunkCostReport report = buildSunkCostReport(
      rowsOf({item("b", 2, 10), item("a", 2, 10), item("approx", 1, 0, 50), item("negative", -3, 10)}), {}, now, 80);
  const SunkCostRange& open = report.ranges[5];
  std::vector<std::string> order;
  for (const SunkCostRow& row : open.rows) order.push_back(row.productId);
  EXPECT_EQ(order, (std::vector<std::string>{"approx", "a", "b", "negative"})) << "largest value first, ties by name";
  EXPECT_DOUBLE_EQ(open.rows[0].value, 40);
  // Cost and pieces keep the sign of the stock, so the three missing pieces take 30 off the range
  // and leave 50. The total below takes each value without its sign, 110, and the share is 50 /
  // 110, or 45.45 %.
  EXPECT_DOUBLE_EQ(open.cost, 40 + 20 + 20 - 30);
  EXPECT_DOUBLE_EQ(open.pieces, 2 + 2 + 1 - 3);
  EXPECT_DOUBLE_EQ(report.total, 40 + 20 + 20 + 30) << "the total adds absolute values";
  EXPECT_DOUBLE_EQ(open.share, 50.0 / 110 * 100);
  EXPECT_EQ(AdminSunkCostPage::cardText(open).toStdString(), "จำนวนชิ้น: 2\nต้นทุนรวม: 50\nสัดส่วน: 45.45%");

  // With no stock the total is 0, and the shares have to come out as 0 rather than as the result
  // of a division by zero.
  const SunkCostReport zero =
      buildSunkCostReport(rowsOf({item("z", 0), item("y", 0)}),
                          sunkCostLastSales({shared(soldAt("s", "z", DateTime::local(2026, 3, 1)))}), now, 80);
  EXPECT_EQ(zero.total, 0);
  for (const SunkCostRange& range : zero.ranges) EXPECT_EQ(range.share, 0);
}

TEST(SunkCostReport, SharesAddUpToAHundredWithoutNegativeStock) {
  const DateTime now = DateTime::local(2026, 3, 5, 12);
  std::vector<std::shared_ptr<const Sale>> sales;
  std::vector<SunkItem> products;
  for (int day = 1; day <= 40; ++day) {
    const std::string id = "p" + std::to_string(day);
    // Stock runs from 1 to 7 and cost from 1 to 40, so no value is zero or negative; day 8, for
    // example, has 8 % 7 + 1 = 2 pieces at 8.
    products.push_back(item(id, day % 7 + 1, day));
    // Stepping back whole days from noon keeps the sale times well away from midnight, where an
    // hour's shift could change the date.
    sales.push_back(shared(soldAt("s" + id, id, now.subtract(std::chrono::hours(24 * day)))));
  }
  const SunkCostReport report = buildSunkCostReport(rowsOf(products), sunkCostLastSales(sales), now, 80);
  const double sum = std::accumulate(report.ranges.begin(), report.ranges.end(), 0.0,
                                     [](double total, const SunkCostRange& range) { return total + range.share; });
  EXPECT_NEAR(sum, 100, 1e-9);
}

TEST(SunkCostReport, TheLatestSaleOfAProductCounts) {
  const auto last = sunkCostLastSales({shared(soldAt("s1", "p", DateTime::local(2026, 2, 1))),
                                       shared(soldAt("s2", "p", DateTime::local(2026, 3, 1))),
                                       shared(soldAt("s3", "p", DateTime::local(2026, 2, 15)))});
  // The latest sale is the middle one of the three, so neither the first nor the last one passed
  // wins by position.
  EXPECT_EQ(last.at("p"), DateTime::local(2026, 3, 1));
}

class SunkCostPageTest : public ::testing::Test {
 protected:
  SunkCostPageTest() { world.harness.waitFor(world.hub.saleQueueProvider().hydrate(kReportShop)); }
  AdminSunkCostPage* open() {
    auto* page = world.open(new AdminSunkCostPage({.shared = world.hub,
                                                   .ledger = world.hub.stockLedgerProvider(),
                                                   .sales = world.hub.saleQueueProvider(),
                                                   .scheduler = world.harness.scheduler(),
                                                   .clock = world.clock,
                                                   .pictures = nullptr,
                                                   .back = [] {}}));
    // The report is built in the background, so the page counts as open only once it has a report
    // and no build is running.
    EXPECT_TRUE(world.settleUntil([&] { return page->hasReport() && !page->building(); }));
    return page;
  }
  StockReportWorld world;
};

TEST_F(SunkCostPageTest, TheCardsSelectARangeAndASaleMovesAProduct) {
  // Neither product has a sale, so both belong to range 5 while the page starts on range 0 with an
  // empty list. At a cost of 12 their values are 48 and -24, which puts p2 second, at row 1.
  world.add({StockReportWorld::product("p1", "น้ำปลา", 4), StockReportWorld::product("p2", "ไข่ไก่", -2)});
  AdminSunkCostPage* page = open();
  EXPECT_EQ(page->list()->count(), 0);
  EXPECT_EQ(page->emptyLabel()->text(), "ไม่มีสินค้าในช่วง ขายออก 1 - 3 วัน\nคำนวณจากบิลขายในเครื่อง + สต็อกคงเหลือ");
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  world.harness.click(page->card(5));
  EXPECT_EQ(page->selectedRange(), 5u);
  EXPECT_TRUE(page->card(5)->isChecked());
  EXPECT_FALSE(page->card(0)->isChecked());
  ASSERT_EQ(page->list()->count(), 2);
  auto* negative = static_cast<SunkCostRowView*>(page->list()->rowWidget(1));
  EXPECT_EQ(negative->cells().stock, "-2");
  EXPECT_EQ(negative->stockColor(), QColor::fromRgba(0xFF9F1239)) << "red";

  // A sale two days ago moves p1 to the first range.
  world.harness.waitFor(world.hub.saleQueueProvider().enqueue(soldAt("s1", "p1", DateTime::local(2026, 3, 3, 10))));
  // An idle page alone would not do, since the old report also satisfies that before the rebuild
  // starts; the row in range 0 shows that the sale has arrived.
  EXPECT_TRUE(world.settleUntil([&] { return !page->building() && page->report().ranges[0].rows.size() == 1; }));
  // Range 5 is still selected after the rebuild, so the list has shrunk to p2; p1 appears once
  // card 0 is clicked.
  EXPECT_EQ(page->list()->count(), 1);
  world.harness.click(page->card(0));
  EXPECT_EQ(page->list()->count(), 1);
}

}  // namespace
}  // namespace tamberlo
