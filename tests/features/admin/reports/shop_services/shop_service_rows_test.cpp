/*
 * Checks how service lines in shop sales, such as transfers, top-ups and bill payments, are turned
 * into report rows, narrowed, written as CSV, and kept apart from goods in the profit figures. Two
 * builders make finished sales at one fixed moment; the tests pass them straight to the functions
 * under test, with no page or window. Sales are shared as const, so a test that needs a voided
 * bill or a member phone copies the sale, changes the copy and wraps it again.
 */
#include "features/admin/reports/shop_services/shop_service_rows.hpp"

#include <gtest/gtest.h>

#include "features/admin/reports/sales/sales_profit_figures.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

// Quantity is 1, so without a discount a line's amount equals the price given.
CartLine serviceLine(const std::string& productId, const std::string& name, double price) {
  CartLine line;
  line.productId = productId;
  line.name = name;
  line.qty = 1;
  line.unitPrice = price;
  return line;
}

SaleRow serviceSale(const std::string& id, std::vector<CartLine> lines, const std::string& soldBy = "st_1") {
  Sale sale = testing::sampleSale(id, "0812223333", soldBy);
  sale.createdAt = DateTime::utc(2026, 3, 5, 3, 4, 5);
  sale.lines = std::move(lines);
  // The total is summed from the line amounts, so a bill always agrees with its lines, line
  // discounts included. The fixed time above is what the CSV test expects to read back as
  // 03:04:05.
  double total = 0;
  for (const CartLine& line : sale.lines) total += line.lineAmount();
  sale.subtotal = sale.total = total;
  return std::make_shared<const Sale>(std::move(sale));
}

TEST(ShopServiceRowsTest, ATransferAndItsFeeMakeOneRowAndGoodsStayOut) {
  const auto rows = shopServiceRowsFromSales(
      {serviceSale("a", {serviceLine("svc_transfer_1700", "โอนเงิน กสิกร", 500),
                         serviceLine("svc_fee_transfer_1700", "ค่าธรรมเนียม", 15), serviceLine("p_water", "น้ำดื่ม", 20)})});
  // The fee line joins the transfer instead of making a second row: 500 and 15 total 515. The two
  // names are those of the service lines; the water is left out.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, ShopServiceKind::transfer);
  EXPECT_DOUBLE_EQ(rows[0].amount, 500);
  EXPECT_DOUBLE_EQ(rows[0].fee, 15);
  EXPECT_DOUBLE_EQ(rows[0].total(), 515);
  EXPECT_EQ(rows[0].names.size(), 2u);
}

TEST(ShopServiceRowsTest, TheKindComesFromTheFirstLineThatNamesOne) {
  struct Case {
    std::vector<CartLine> lines;
    ShopServiceKind kind;
    double fee;
  };
  // A kind can come from the product id or from the name. In the last case the first line names
  // none and the second has a bill payment id but a top-up name, and the id wins. When no line
  // names a kind, as in the case before it, the row is a top-up.
  const Case cases[] = {
      {{serviceLine("svc_x", "เติมเงิน AIS", 100)}, ShopServiceKind::topup, 0},
      {{serviceLine("svc_x", "รับโอน", 100)}, ShopServiceKind::transfer, 0},
      {{serviceLine("svc_x", "ค่าไฟ บิล", 100)}, ShopServiceKind::billPay, 0},
      {{serviceLine("svc_x", "ชำระค่างวด", 100)}, ShopServiceKind::billPay, 0},
      {{serviceLine("svc_x", "อื่นๆ", 100), serviceLine("svc_y", "ค่าบริการ", 10)}, ShopServiceKind::topup, 10},
      {{serviceLine("svc_x", "อื่นๆ", 100), serviceLine("svc_billpay", "เติมเงิน", 10)}, ShopServiceKind::billPay, 0},
  };
  for (const Case& c : cases) {
    const auto rows = shopServiceRowsFromSales({serviceSale("k", c.lines)});
    ASSERT_EQ(rows.size(), 1u) << c.lines.front().name;
    EXPECT_EQ(rows[0].kind, c.kind) << c.lines.front().name;
    EXPECT_DOUBLE_EQ(rows[0].fee, c.fee) << c.lines.front().name;
  }
}

TEST(ShopServiceRowsTest, VoidedBillsNeverShowAndFilterAndSearchNarrowTheRows) {
  // A copy is needed because the built sale is const.
  Sale voided = *serviceSale("v", {serviceLine("svc_topup", "เติมเงิน", 100)});
  voided.status = SaleStatus::voided;
  const std::vector<SaleRow> sales{serviceSale("t1", {serviceLine("svc_transfer", "โอนเงิน", 500)}, "st_9"),
                                   serviceSale("b1", {serviceLine("svc_bill_pea", "ค่าไฟ", 300)}),
                                   std::make_shared<const Sale>(voided)};
  const ReportPeriod all = ReportPeriod::allTime();
  // Three sales go in and the voided one drops out, although neither a kind nor a search text is
  // given.
  EXPECT_EQ(shownShopServiceRows(sales, all, std::nullopt, "").size(), 2u);
  const auto bills = shownShopServiceRows(sales, all, ShopServiceKind::billPay, "");
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0].sale->id, "b1");
  // The search also reads the seller, ignoring case and the spaces around the text.
  EXPECT_EQ(shownShopServiceRows(sales, all, std::nullopt, " ST_9 ").front().sale->id, "t1");
  EXPECT_EQ(shownShopServiceRows(sales, all, std::nullopt, "โอน").size(), 1u);
  // The sales are of 5 March, so the April period holds none of them.
  EXPECT_TRUE(shownShopServiceRows(sales, ReportPeriod::month({2026, 4, 1}), std::nullopt, "").empty());
}

TEST(ShopServiceRowsTest, TheCsvQuotesOnlyWhatNeedsItAndGuardsFormulas) {
  const auto rows = shopServiceRowsFromSales(
      {serviceSale("R-001", {serviceLine("svc_topup", "=HYPERLINK(\"x\") เติม", 987.5)}, "แก้ว, สาขา 2"),
       serviceSale("R-002", {serviceLine("svc_transfer", "โอน \"ด่วน\"", 100)}, "st_1")});
  const std::string csv = shopServicesCsv(rows);
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  // The first three bytes are the UTF-8 byte order mark checked above. A leading = gets an
  // apostrophe before it, and double quotes inside a cell become single ones. The cells that held
  // quotes or a comma are wrapped in double quotes, while plain ones like R-001 stay bare.
  EXPECT_EQ(csv.substr(3),
            "วันที่,เวลา,เลขที่ใบเสร็จ,ประเภท,รายละเอียด,ยอดบริการ,ค่าบริการ,รวม,พนักงาน\n"
            "2026-03-05,03:04:05,R-001,เติมเงินมือถือ,\"'=HYPERLINK('x') เติม\",987.50,0.00,987.50,\"แก้ว, สาขา 2\"\n"
            "2026-03-05,03:04:05,R-002,โอนเงิน,\"โอน 'ด่วน'\",100.00,0.00,100.00,st_1\n");
}

TEST(SalesProfitFiguresTest, GoodsAreReceiptsAndServicesAreListedApart) {
  Sale mixed = *serviceSale("mix", {serviceLine("p_a", "สินค้า", 100), serviceLine("svc_transfer", "โอน", 500),
                                    serviceLine("svc_fee_transfer", "ค่าธรรมเนียม", 20)});
  mixed.memberPhone = std::string("0899999999");
  const SaleRow topUp = serviceSale("top", {serviceLine("svc_topup", "เติมเงิน", 50)});
  CartLine free = serviceLine("p_b", "ของแถม", 10);
  // A discount equal to the price brings this goods bill to 0, and it must not count as a receipt.
  free.discount = 10;
  const SaleRow zero = serviceSale("zero", {free});
  auto sales =
      std::make_shared<std::vector<SaleRow>>(std::vector<SaleRow>{std::make_shared<const Sale>(mixed), topUp, zero});
  // The lines carry no cost of their own, so the cost is taken as 80% of the goods revenue: 80 of
  // 100.
  SalesProfitInputs inputs{.sales = sales, .period = ReportPeriod::allTime(), .approxCostPercent = 80};
  SalesProfitFigures f = computeSalesProfit(inputs);
  ASSERT_EQ(f.receipts.size(), 1u);
  EXPECT_DOUBLE_EQ(f.revenue, 100);
  EXPECT_DOUBLE_EQ(f.cost, 80);
  EXPECT_EQ(f.serviceBills.size(), 2u);
  // 500 and the fee of 20 from the mixed bill, plus the top-up of 50. The mixed bill thus appears
  // both as a receipt and as a service bill.
  EXPECT_DOUBLE_EQ(f.serviceTotal, 570);
  EXPECT_NEAR(f.margin(), 20, 1e-9);
  // The phone belongs to the mixed bill alone, so the top-up leaves the service bills as well: the
  // search narrows both lists.
  inputs.search = "0899";
  f = computeSalesProfit(inputs);
  EXPECT_EQ(f.receipts.size(), 1u);
  EXPECT_EQ(f.serviceBills.size(), 1u);
  inputs.search = "ไม่มี";
  f = computeSalesProfit(inputs);
  EXPECT_TRUE(f.receipts.empty());
  // With no revenue left the margin is 0, not the result of a division by zero.
  EXPECT_DOUBLE_EQ(f.margin(), 0);
}

}  // namespace
}  // namespace tamberlo
