// Tables that find each line's product: by product and unit, by category,
// the stock sold, and the newest-first order of the sales they walk.
#include <gtest/gtest.h>

#include "services/reports/shop_reports.hpp"
#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportSale;
using testing::reportSalesList;

Product stockedProduct(std::string id, std::string name, double cost) {
  Product product;
  product.id = std::move(id);
  product.storeId = kReportShop;
  product.name = std::move(name);
  product.cost = cost;
  // The stock report lists tracked products, so without this the products would be missing from
  // it.
  product.trackStock = true;
  return product;
}

ShopReports reportsOf(std::vector<Sale> sales, std::vector<Product> products) {
  return ShopReports({.shopCode = kReportShop,
                      .sales = reportSalesList(std::move(sales)),
                      .products = std::make_shared<const std::vector<Product>>(std::move(products))});
}

TEST(ShopReportProductsTest, AProductSoldInTwoUnitsAndAnUnknownOneGiveAGroupEach) {
  Product tea = stockedProduct("p_tea", "ชา", 10);
  Product teaAgain = stockedProduct("p_tea", "ชา (ซ้ำ)", 12);  // a later duplicate wins the id
  // The two sales hold 2 + 3 = 5 pieces at 20, which makes 100, and one pack at 100. The unit is
  // part of the group key, so the pieces and the pack stay apart although they share a product id.
  const ShopReports reports =
      reportsOf({reportSale("a", DateTime::utc(2026, 3, 3, 3),
                            {reportLine("p_tea", "ชา", 2, 20), reportLine("p_tea", "ชา แพ็ค", 1, 100, "แพ็ค"),
                             reportLine("p_gone", "ขนมเลิกขาย", 1, 30)}),
                 reportSale("b", DateTime::utc(2026, 3, 3, 2), {reportLine("p_tea", "ชา", 3, 20)})},
                {tea, teaAgain});

  const ShopReportTable table = reports.build(ShopReportKind::products);
  ASSERT_EQ(table.rows.size(), 3u);
  // Largest amount first: the pieces 100, the pack 100 (met later), the unknown 30.
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("ชา")));
  EXPECT_EQ(table.rows[0][1], ReportCell(std::string("ชิ้น")));
  EXPECT_EQ(table.rows[0][2], ReportCell(5.0));
  // The pieces were sold on two bills, so this count is 2 although the quantity is 5.
  EXPECT_EQ(table.rows[0][3], ReportCell(int64_t{2}));
  EXPECT_EQ(table.rows[0][5], ReportCell(60.0));  // the winning record's cost, 12 a piece
  EXPECT_EQ(table.rows[1][1], ReportCell(std::string("แพ็ค")));
  EXPECT_EQ(table.rows[1][3], ReportCell(int64_t{1}));
  EXPECT_EQ(table.rows[2][0], ReportCell(std::string("ขนมเลิกขาย")));
  // With neither a product record nor an estimate percent to fall back on, the cost ends at zero.
  EXPECT_EQ(table.rows[2][5], ReportCell(0.0));  // unknown, no cost percent given

  const ShopReportTable stock = reports.build(ShopReportKind::stock);
  ASSERT_EQ(stock.rows.size(), 2u);
  // The stock report adds up by product id alone and ignores the unit: 5 pieces and 1 pack give 6.
  // Both records with the id are listed and show the same sum.
  for (const ReportRow& row : stock.rows) EXPECT_EQ(row[4], ReportCell(6.0)) << row[0];  // both records of the id
}

TEST(ShopReportProductsTest, SalesAreWalkedNewestFirstWithEqualTimesInTheirGivenOrder) {
  const DateTime noon = DateTime::utc(2026, 3, 3, 5);
  // The two noon sales are given as first, then second, with a later sale between them. The sort
  // has to be stable, or their order could change from one build to the next.
  const ShopReports reports =
      reportsOf({reportSale("early", DateTime::utc(2026, 3, 3, 1), {}), reportSale("first", noon, {}),
                 reportSale("late", DateTime::utc(2026, 3, 3, 9), {}), reportSale("second", noon, {})},
                {});
  std::vector<std::string> ids;
  for (const SaleRow& sale : reports.selected()) ids.push_back(sale->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"late", "first", "second", "early"}));
}

TEST(ShopReportProductsTest, ATableKeepsTheRecordsWhoseTextsItShows) {
  std::weak_ptr<const std::vector<SaleRow>> sales;
  ShopReportTable table;
  {
    ShopReportInputs inputs{.shopCode = kReportShop,
                            .sales = reportSalesList({reportSale("a", DateTime::utc(2026, 3, 3, 3),
                                                                 {reportLine("p_tea", "ชาไทยเย็นหวานน้อย", 2, 20)})})};
    // Watched before the inputs are moved away, and weakly, so that the test does not keep the
    // list alive itself.
    sales = inputs.sales;
    table = ShopReports(std::move(inputs)).build(ShopReportKind::receipts);
  }
  // Cells can refer to text inside the sale records, so a table that let go of them would leave
  // its cells pointing at freed memory.
  EXPECT_FALSE(sales.expired()) << "the reports and inputs are gone, the table still shows their texts";
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][1], ReportCell(std::string("R-a")));
  EXPECT_EQ(table.rows[0][3], ReportCell(std::string("สมชาย")));
  // Replacing the table drops the last reference, which shows that nothing else still holds the
  // sales.
  table = ShopReportTable();
  EXPECT_TRUE(sales.expired());
}

}  // namespace
}  // namespace tamberlo
