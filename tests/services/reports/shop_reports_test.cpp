/*
 * Checks the tables built from sales, along with the kind names and the CSV text of a table. A
 * test creates sales, adjusts fields such as discount, status or cost, wraps them in inputs for
 * March 2026, and compares cells of the built table by column position. Amounts are small enough
 * to work out by hand. Most helpers fill in the shop code, without which the reports give headers
 * but no rows. Sale times are UTC and the reports count shop days, seven hours ahead.
 */
#include "services/reports/shop_reports.hpp"

#include <gtest/gtest.h>

#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportPayment;
using testing::reportSale;
using testing::reportSalesList;

// Days are shop days with both ends included, so the period begins at 17:00 UTC on 28 February.
const ReportPeriod kMarch{{2026, 3, 1}, {2026, 3, 31}};

template <class T>
ReportRecords<T> records(std::vector<T> list) {
  return std::make_shared<const std::vector<T>>(std::move(list));
}

ShopReportTable buildReport(ShopReportKind kind, ShopReportInputs inputs) {
  // Fills in a missing shop code, so a test of the empty code has to construct ShopReports itself.
  if (inputs.shopCode.empty()) inputs.shopCode = kReportShop;
  return ShopReports(std::move(inputs)).build(kind);
}

ShopReportInputs salesInputs(std::vector<Sale> sales, ReportPeriod period = kMarch) {
  return {.shopCode = kReportShop, .period = period, .sales = reportSalesList(std::move(sales))};
}

TEST(ShopReportKindTest, NamesComeFromTheRouterListAndUnknownNamesGiveDaily) {
  EXPECT_EQ(toName(ShopReportKind::afterSales), "afterSales");
  EXPECT_EQ(shopReportKindFromName("cashMoves"), ShopReportKind::cashMoves);
  // Names are matched with their case, so Stock is not stock and falls back to daily.
  EXPECT_EQ(shopReportKindFromName("Stock"), ShopReportKind::daily);
  EXPECT_EQ(thaiTitle(ShopReportKind::credit), "ประวัติเงินเซนต์");
}

TEST(ShopReportsTest, DailyCountsACreditNoteWithItsNegativeFiguresAndNoCostForUnrestockedLines) {
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 2, 50)});
  sale.lines[0].unitCost = 30;
  Sale note = reportSale("b", DateTime::utc(2026, 3, 2, 5),
                         {reportLine("p_tea", "ชา", -1, 50), reportLine("p_cup", "แก้ว", -1, 10)});
  note.lines[0].unitCost = 30;
  note.lines[1].unitCost = 4;
  auto info = std::make_shared<SaleReturnInfo>();
  info->restockLineIds = {note.lines[0].lineId};  // the cup was thrown away
  note.returnInfo = info;
  Sale voided = reportSale("c", DateTime::utc(2026, 3, 2, 6), {reportLine("p_tea", "ชา", 1, 50)});
  // A voided sale is left out of the day altogether, in the count as well as the amounts.
  voided.status = SaleStatus::voided;
  // This sale has no unit cost, no product record and no estimate percent, so it adds 50 to the
  // amount and nothing to the cost.
  Sale otherDay = reportSale("d", DateTime::utc(2026, 3, 1, 18), {reportLine("p_tea", "ชา", 1, 50)});  // 2 Mar 01:00

  const ShopReportTable table = buildReport(ShopReportKind::daily, salesInputs({sale, note, voided, otherDay}));

  ASSERT_EQ(table.rows.size(), 1u);  // 18:00 UTC on 1 March is 01:00 on 2 March in the shop
  const ReportRow& day = table.rows[0];
  EXPECT_EQ(day[0], ReportCell(std::string("02/03/2026")));
  EXPECT_EQ(day[1], ReportCell(int64_t{3}));  // sale, credit note, the 01:00 sale
  EXPECT_EQ(day[2], ReportCell(90.0));        // 100 − 60 + 50
  EXPECT_EQ(day[4], ReportCell(90.0));
  EXPECT_EQ(day[7], ReportCell(30.0));  // 60 − 30 restocked; the thrown-away cup costs nothing
  // Profit is the amount less the cost: 90 - 30 = 60.
  EXPECT_EQ(day[8], ReportCell(60.0));
}

TEST(ShopReportsTest, CancellationsFollowTheCancelDayOverTheWholeHistory) {
  Sale soldEarlier = reportSale("old", DateTime::utc(2026, 2, 10, 3), {reportLine("p_a", "ชา", 1, 20)});
  soldEarlier.status = SaleStatus::voided;
  // Sold in February but cancelled in March, so the sale belongs to the March cancellations.
  // Filtering by sale day first would lose it.
  soldEarlier.cancelledAt = DateTime::utc(2026, 3, 5, 3);
  soldEarlier.cancelReason = "=HYPERLINK(\"x\")";
  Sale cancelledLater = reportSale("later", DateTime::utc(2026, 3, 30, 3), {reportLine("p_a", "ชา", 1, 20)});
  cancelledLater.status = SaleStatus::voided;
  // Sold in March but cancelled in April, so it has no row here.
  cancelledLater.cancelledAt = DateTime::utc(2026, 4, 1, 3);
  Sale noCancelTime = reportSale("plain", DateTime::utc(2026, 3, 7, 3), {reportLine("p_a", "ชา", 1, 20)});
  // Without a cancel time the sale's own time decides, and 7 March lies in the period.
  noCancelTime.status = SaleStatus::voided;
  Sale foreign = soldEarlier;
  // A copy of a cancellation that would count, kept out only by its shop code.
  foreign.storeId = "0890000000";

  const ShopReportTable table =
      buildReport(ShopReportKind::cancellations, salesInputs({soldEarlier, cancelledLater, noCancelTime, foreign}));

  ASSERT_EQ(table.rows.size(), 2u);
  // 03:00 UTC is shown as 10:00 shop time. The cancel time comes first and the sale time in the
  // next column.
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("05/03/2026 10:00")));
  EXPECT_EQ(table.rows[0][1], ReportCell(std::string("10/02/2026 10:00")));
  EXPECT_EQ(table.rows[1][2], ReportCell(std::string("R-plain")));
  // The February sale is found by its cancel day in the cancellations alone; the March receipts do
  // not show it.
  EXPECT_TRUE(buildReport(ShopReportKind::receipts, salesInputs({soldEarlier})).rows.empty());
  // The apostrophe is put in front before the field is quoted, so it ends up inside the outer
  // quotes, and the quotes within the text are doubled.
  EXPECT_NE(table.exportCsv().find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos);
}

TEST(ShopReportsTest, ProductsSpreadTheBillDiscountAndGiveZeroShareWhenGoodsNetToZero) {
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 3, 3),
                         {reportLine("p_tea", "ชา", 2, 30), reportLine("p_cake", "เค้ก", 1, 40),
                          reportLine("svc_topup", "เติมเงิน", 1, 100)});
  sale.discount = 10;
  // The goods' share is 190 - 100 = 90. Tea is 60 of the 100 goods and gets 54; cake is 40 of 100
  // and gets 36.
  sale.total = 190;  // goods 100 − 10, service 100
  // The goods net to 5 - 5 = 0, so a share of them would divide by zero; both lines get 0 instead.
  Sale zero = reportSale("z", DateTime::utc(2026, 3, 3, 4),
                         {reportLine("p_free", "ของแถม", 1, 5), reportLine("p_free2", "ของแถม 2", 1, -5)});
  zero.total = 0;

  const ShopReportTable table = buildReport(ShopReportKind::products, salesInputs({sale, zero}));

  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("ชา")));
  EXPECT_EQ(table.rows[0][4], ReportCell(54.0));  // 60 of 100 goods, of 90
  EXPECT_EQ(table.rows[1][4], ReportCell(36.0));
  EXPECT_EQ(table.rows[2][4], ReportCell(0.0));
  EXPECT_EQ(table.rows[3][4], ReportCell(0.0));
}

TEST(ShopReportsTest, CategoriesAndCostsFallBackInFourSteps) {
  Product known;
  known.id = "p_known";
  known.storeId = kReportShop;
  known.cost = 7;
  known.categoryName = "เครื่องดื่ม";
  Product foreign = known;
  foreign.id = "p_foreign";
  // Belongs to another shop, so neither its cost of 7 nor its category may be used, although the
  // line's product id matches.
  foreign.storeId = "0890000000";
  CartLine ownCost = reportLine("p_known", "ชา", 1, 20);
  // A unit cost on the line itself comes before the product's cost, so this line costs 5 and not
  // 7.
  ownCost.unitCost = 5;
  CartLine productCost = reportLine("p_known", "ชา", 2, 20);
  CartLine estimate = reportLine("p_foreign", "กาแฟ", 1, 50);
  // With no usable product the cost is estimated from this basis price and not from the selling
  // price of 50.
  estimate.costBasisUnitPrice = 40;
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 3, 3), {ownCost, productCost, estimate});
  ShopReportInputs inputs = salesInputs({sale});
  inputs.products = records<Product>({known, foreign});
  inputs.approxCostPercent = 150;  // clamped to 100

  const ShopReports reports(std::move(inputs));
  EXPECT_EQ(reports.cost(ownCost), 5);
  // The line has no cost of its own, so the product's is used: 2 × 7 = 14.
  EXPECT_EQ(reports.cost(productCost), 14);
  // The percent is capped at 100, so the estimate is 40; at 150 it would be 60, more than the
  // goods sold for.
  EXPECT_EQ(reports.cost(estimate), 40);
  // A service line costs nothing, even with an estimate percent set.
  EXPECT_EQ(reports.cost(reportLine("svc_bill", "จ่ายบิล", 1, 100)), 0);
  const ShopReportTable table = reports.build(ShopReportKind::categories);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("เครื่องดื่ม")));
  EXPECT_EQ(table.rows[0][1], ReportCell(int64_t{1}));
  // The category adds up both known lines, 5 + 14 = 19, although their costs come from different
  // steps.
  EXPECT_EQ(table.rows[0][3], ReportCell(19.0));
  EXPECT_EQ(table.rows[1][0], ReportCell(std::string("ไม่ระบุหมวดหมู่")));
}

TEST(ShopReportsTest, ReceiptsShowLinesSettledPaymentsAndUnroundedBillFigures) {
  // The unit is a single space, which counts as blank, so the row shows the general word for a
  // unit.
  CartLine weighed = reportLine("p_pork", "หมู", 1.25, 180, " ");
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 3, 17, 5), {reportLine("p_tea", "ชา", 2, 30), weighed});
  // The receipts table keeps this figure unrounded; rounding it here would change what the cell
  // holds.
  sale.vatAmount = 17.6449;
  sale.payments = {reportPayment(PaymentMethod::cash, 300)};
  sale.cloudSynced = true;
  Sale empty = reportSale("e", DateTime::utc(2026, 3, 3, 2), {});

  const ShopReportTable table = buildReport(ShopReportKind::receipts, salesInputs({empty, sale}));

  ASSERT_EQ(table.rows.size(), 2u);
  const ReportRow& row = table.rows[0];
  // 17:05 UTC on 3 March is already 00:05 on 4 March in the shop. The newest sale comes first,
  // although it was given second.
  EXPECT_EQ(row[0], ReportCell(std::string("04/03/2026 00:05")));
  EXPECT_EQ(row[2], ReportCell(std::string("ชา × 2 ชิ้น\nหมู × 1.25 หน่วย")));
  EXPECT_EQ(row[9], ReportCell(17.6449));
  // The bill is 2 × 30 + 1.25 × 180 = 285. The customer handed over 300, and the settled payment
  // shows what the bill took.
  EXPECT_EQ(row[11], ReportCell(std::string("เงินสด 285.00")));
  EXPECT_EQ(row[12], ReportCell(std::string("ไม่")));
  // A bill without lines still gets a row, with a sentence in place of the line list.
  EXPECT_EQ(table.rows[1][2], ReportCell(std::string("ไม่มีรายละเอียดรายการในบิลนี้")));
}

TEST(ShopReportsTest, MembersTakeTheNewestSaleNamesAndStaffGroupBySeller) {
  Sale older = reportSale("o", DateTime::utc(2026, 3, 3, 3), {reportLine("p_tea", "ชา", 1, 30)});
  older.memberId = "m_1";
  // The name on the older sale is out of date; the member record supplies the name shown.
  older.memberName = "เก่า";
  Sale newer = reportSale("n", DateTime::utc(2026, 3, 4, 3), {reportLine("svc_x", "โอน", 1, 100)});
  newer.memberId = "m_1";
  // The second sale has another seller, so the same two sales give one member row and two staff
  // rows.
  newer.soldBy = "สมหญิง";
  Member member;
  member.id = "m_1";
  member.storeId = kReportShop;
  member.phone = "0812345678";
  member.name = "ใหม่";
  ShopReportInputs inputs = salesInputs({older, newer});
  inputs.members = records<Member>({member});
  const ShopReports reports(std::move(inputs));

  const ShopReportTable members = reports.build(ShopReportKind::members);
  ASSERT_EQ(members.rows.size(), 1u);
  EXPECT_EQ(members.rows[0][0], ReportCell(std::string("ใหม่")));
  EXPECT_EQ(members.rows[0][1], ReportCell(std::string("0812345678")));
  EXPECT_EQ(members.rows[0][2], ReportCell(int64_t{2}));
  // The member's total counts goods and services: 30 + 100 = 130.
  EXPECT_EQ(members.rows[0][5], ReportCell(130.0));
  const ShopReportTable staff = reports.build(ShopReportKind::staff);
  ASSERT_EQ(staff.rows.size(), 2u);
  EXPECT_EQ(staff.rows[0][0], ReportCell(std::string("สมชาย")));  // goods 30 beats goods 0
}

TEST(ShopReportsTest, DeliveryShowsTheCourierAndAnIntegerZeroWithoutCommission) {
  Sale byName = reportSale("a", DateTime::utc(2026, 3, 3, 3), {reportLine("p_tea", "ชา", 1, 30)});
  byName.courierId = "c_1";
  byName.courierName = "ไลน์แมน";
  byName.deliveryCommission = 4.5;
  Sale byId = reportSale("b", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 30)});
  // Has a courier id but no name or commission, so the id stands in for the name and the
  // commission is an integer zero.
  byId.courierId = "c_2";
  // A sale without a courier is not a delivery and gets no row.
  Sale none = reportSale("c", DateTime::utc(2026, 3, 1, 3), {reportLine("p_tea", "ชา", 1, 30)});

  const ShopReportTable table = buildReport(ShopReportKind::delivery, salesInputs({byId, none, byName}));

  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][2], ReportCell(std::string("ไลน์แมน")));
  EXPECT_EQ(table.rows[0][3], ReportCell(4.5));
  EXPECT_EQ(table.rows[1][2], ReportCell(std::string("c_2")));
  EXPECT_EQ(table.rows[1][3], ReportCell(int64_t{0}));
}

TEST(ShopReportsTest, AnEmptyShopCodeGivesHeadersWithoutRows) {
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 3, 3), {reportLine("p_tea", "ชา", 1, 30)});
  sale.storeId = "";
  ShopReportInputs inputs = salesInputs({sale});
  // Cleared after salesInputs, which fills in the code. The sale's shop code is empty too, so a
  // plain comparison would match it; the reports must give no rows all the same.
  inputs.shopCode = "";
  const ShopReports reports(std::move(inputs));
  for (const ShopReportKind kind : allShopReportKinds()) {
    const ShopReportTable table = reports.build(kind);
    EXPECT_FALSE(table.header.empty()) << toName(kind);
    EXPECT_TRUE(table.rows.empty()) << toName(kind);
  }
}

TEST(ShopReportTableTest, ExportGuardsFormulaTextsButNeverNumbers) {
  // The texts start with a formula sign, with spaces before a minus, with a tab or with a carriage
  // return, and all of these get an apostrophe. The negative numbers must not, or a spreadsheet
  // would read them as text.
  const ShopReportTable table{
      .header = {"a", "b"},
      .rows = {{ReportCell(std::string("=1+1")), ReportCell(std::string("  -x"))},
               {ReportCell(std::string("\tชา")), ReportCell(std::string("\rนม"))},
               {ReportCell(int64_t{-5}), ReportCell(-5.0)},
               {ReportCell(100.0), ReportCell()},
               {ReportCell(std::string("a,b")), ReportCell(std::string("x\ny"))}},
      .note = "ไม่ถูกเขียน",
  };
  // Rows are joined by a carriage return and line feed, with none at the end. A double keeps its
  // decimal, so -5.0 differs from the integer -5, and an empty cell writes nothing. The note is
  // not part of the file.
  EXPECT_EQ(table.exportCsv(),
            "\xEF\xBB\xBF"
            "a,b\r\n'=1+1,'  -x\r\n'\tชา,'\rนม\r\n-5,-5.0\r\n100.0,\r\n\"a,b\",\"x\ny\"");
}

}  // namespace
}  // namespace tamberlo
