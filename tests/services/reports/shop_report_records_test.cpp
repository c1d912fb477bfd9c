/*
 * Checks the report tables made from shifts, cash moves, points events, expiry dates, stock,
 * withdrawals and member balances. Small builders fill in a record, the test changes the fields
 * that matter and hands the records to ShopReports as shared lists, and the cells of the built
 * table are compared by column position. Times are written in UTC while the period counts shop
 * days, seven hours ahead, so a record's UTC date can differ from the day it is reported under.
 */
#include <gtest/gtest.h>

#include "services/reports/shop_reports.hpp"
#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportSale;
using testing::reportSalesList;

// Both ends are included, so this is one shop day: from 17:00 UTC on 9 March up to 17:00 UTC on 10
// March.
const ReportPeriod kRecordDay{{2026, 3, 10}, {2026, 3, 10}};

template <class T>
ReportRecords<T> recordList(std::vector<T> list) {
  return std::make_shared<const std::vector<T>>(std::move(list));
}

// The opening cash of 500 goes into the expected closing cash checked below.
CashShift shiftOpenedAt(std::string id, DateTime openedAt) {
  CashShift shift;
  shift.id = std::move(id);
  shift.storeId = kReportShop;
  shift.openedByName = "สมชาย";
  shift.openedAt = openedAt;
  shift.openingCash = 500;
  return shift;
}

CashMove cashMoveAt(DateTime at, CashMoveKind kind, double amount) {
  CashMove move;
  move.at = at;
  move.kind = kind;
  move.amount = amount;
  move.staffName = "สมหญิง";
  return move;
}

Product productOf(std::string id, std::string name, double stock, double cost) {
  Product product;
  product.id = std::move(id);
  product.storeId = kReportShop;
  product.name = std::move(name);
  product.stock = stock;
  product.cost = cost;
  return product;
}

TEST(ShopReportRecordsTest, ShiftsByOpeningDayAndCashMovesByTheirOwnDay) {
  // The shift was opened in February, so the shifts table leaves it out. Its cash-out on 10 March
  // still belongs in the cash moves table, while its move of 21 February does not.
  CashShift lastMonth = shiftOpenedAt("s_old", DateTime::utc(2026, 2, 20, 3));
  lastMonth.cashMoves = {cashMoveAt(DateTime::utc(2026, 3, 10, 4), CashMoveKind::cashOut, 100),
                         cashMoveAt(DateTime::utc(2026, 2, 21, 4), CashMoveKind::cashIn, 50)};
  CashShift open = shiftOpenedAt("s_open", DateTime::utc(2026, 3, 10, 1));
  open.cashMoves = {cashMoveAt(DateTime::utc(2026, 3, 10, 2), CashMoveKind::cashIn, 20)};
  CashShift closed = shiftOpenedAt("s_closed", DateTime::utc(2026, 3, 9, 18));  // 10 March, 01:00
  closed.closedAt = DateTime::utc(2026, 3, 10, 10);
  closed.cashSales = 300;
  closed.salesTotal = 450;
  // The drawer should hold 500 opening cash + 300 cash sales = 800. Counting 790 leaves a
  // difference of -10; the sales total of 450 plays no part in it.
  closed.closingCashCounted = 790;
  const ShopReports reports(
      {.shopCode = kReportShop, .period = kRecordDay, .shifts = recordList<CashShift>({lastMonth, open, closed})});

  const ShopReportTable shifts = reports.build(ShopReportKind::shifts);
  ASSERT_EQ(shifts.rows.size(), 2u);
  // The later opening comes first: 08:00 shop time for the open shift, 01:00 for the closed one.
  const ReportRow& openRow = shifts.rows[0];
  // Figures that exist only after closing stay empty cells and not zeros, so an open shift does
  // not look like one that closed with nothing.
  for (const size_t empty : {1, 4, 5, 8, 9, 10}) EXPECT_EQ(openRow[empty], ReportCell()) << empty;
  EXPECT_EQ(openRow[6], ReportCell(20.0));
  EXPECT_EQ(openRow[11], ReportCell(std::string("เปิดอยู่")));
  const ReportRow& closedRow = shifts.rows[1];
  EXPECT_EQ(closedRow[8], ReportCell(800.0));
  EXPECT_EQ(closedRow[10], ReportCell(-10.0));
  EXPECT_EQ(closedRow[11], ReportCell(std::string("ปิดแล้ว")));

  const ShopReportTable moves = reports.build(ShopReportKind::cashMoves);
  ASSERT_EQ(moves.rows.size(), 2u);
  // The newer move leads, 04:00 UTC against 02:00, even though it belongs to the older shift.
  EXPECT_EQ(moves.rows[0][1], ReportCell(std::string("s_old")));
  EXPECT_EQ(moves.rows[0][2], ReportCell(std::string("เบิกออก")));
  EXPECT_EQ(moves.rows[1][2], ReportCell(std::string("ใส่เข้า")));
}

TEST(ShopReportRecordsTest, APointsEventOfAnUnknownMemberShowsItsIdAndNoPhone) {
  MemberPointsEvent known{.id = "pe_1",
                          .memberId = "m_1",
                          .storeId = kReportShop,
                          .before = 10,
                          .after = 25,
                          .createdAt = DateTime::utc(2026, 3, 10, 5),
                          .reason = "ซื้อ"};
  // Same time as the known event, so the two rows come out in the order given.
  MemberPointsEvent unknown = known;
  unknown.memberId = "m_gone";
  MemberPointsEvent outside = known;
  // 12:00 shop time on 11 March, a day after the period ends, so this event gets no row.
  outside.createdAt = DateTime::utc(2026, 3, 11, 5);
  Member member;
  member.id = "m_1";
  member.storeId = kReportShop;
  member.phone = "0811111111";
  member.name = "นิด";
  Member foreignTwin = member;
  // This member has the id the unknown event looks for but belongs to another shop, so it must not
  // lend the event its name or phone.
  foreignTwin.id = "m_gone";
  foreignTwin.storeId = "0890000000";
  const ShopReports reports({.shopCode = kReportShop,
                             .period = kRecordDay,
                             .members = recordList<Member>({member, foreignTwin}),
                             .pointsEvents = recordList<MemberPointsEvent>({known, unknown, outside})});

  const ShopReportTable table = reports.build(ShopReportKind::points);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][1], ReportCell(std::string("นิด")));
  // The change is after minus before: 25 - 10 = 15.
  EXPECT_EQ(table.rows[0][5], ReportCell(int64_t{15}));
  EXPECT_EQ(table.rows[1][1], ReportCell(std::string("m_gone")));
  // The phone of an unknown member is an empty text, while the name column falls back to the id.
  EXPECT_EQ(table.rows[1][2], ReportCell(std::string()));
}

TEST(ShopReportRecordsTest, ExpiryFiltersInShopTimeButShowsTheStoredDate) {
  Product late = productOf("p_late", "นม", 4, 12.5);
  late.expiresAt = DateTime::utc(2026, 3, 9, 20);  // 10 March 03:00 in the shop, 9 March as stored
  Product early = productOf("p_early", "ขนมปัง", 2, 10);
  // 00:30 on 10 March in the shop, just inside the period; judged by its UTC date it would be left
  // out.
  early.expiresAt = DateTime::utc(2026, 3, 9, 17, 30);
  // With no expiry date set, this product has no row in the table.
  Product never = productOf("p_never", "เกลือ", 1, 5);
  ShopReportInputs inputs{
      .shopCode = kReportShop, .period = kRecordDay, .products = recordList<Product>({late, early, never})};
  // Once levels are given they replace the stock in the product record: p_late counts 3 and not 4,
  // and p_early, which they lack, counts 0 and not 2.
  inputs.stockLevels = std::make_shared<const ReportStockLevels>(ReportStockLevels{{"p_late", 3}});
  const ShopReportTable table = ShopReports(std::move(inputs)).build(ShopReportKind::expiry);

  ASSERT_EQ(table.rows.size(), 2u);
  // Sorted by expiry time, so the 17:30 product comes before the 20:00 one although it was given
  // second.
  EXPECT_EQ(table.rows[0][1], ReportCell(std::string("ขนมปัง")));
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("09/03/2026")));
  EXPECT_EQ(table.rows[1][3], ReportCell(3.0));
  // The value uses the given level: 3 × 12.5 = 37.5.
  EXPECT_EQ(table.rows[1][5], ReportCell(37.5));
  EXPECT_EQ(table.rows[0][3], ReportCell(0.0));  // the levels given do not know it
}

TEST(ShopReportRecordsTest, StockListsTrackedProductsByNameWithAnIntegerZeroWhenUnsold) {
  Product tea = productOf("p_tea", "ชา", 5, 20);
  Product coffee = productOf("p_coffee", "กาแฟ", 2, 30);
  Product untracked = productOf("p_bag", "ถุง", 100, 1);
  // The other two products leave trackStock at its default and are listed, so the untracked case
  // has to be set by hand.
  untracked.trackStock = false;
  Sale sale = reportSale("a", DateTime::utc(2026, 3, 10, 3),
                         {reportLine("p_tea", "ชา", 1.5, 40), reportLine("svc_tea", "บริการ", 1, 10)});
  const ShopReportTable table = ShopReports({.shopCode = kReportShop,
                                             .period = kRecordDay,
                                             .sales = reportSalesList({sale}),
                                             .products = recordList<Product>({tea, coffee, untracked})})
                                    .build(ShopReportKind::stock);

  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][0], ReportCell(std::string("กาแฟ")));
  // The integer matters for the export, which writes whole integers without decimals but a double
  // as 0.0.
  EXPECT_EQ(table.rows[0][4], ReportCell(int64_t{0}));
  EXPECT_EQ(table.rows[1][4], ReportCell(1.5));
  // With no levels given, the product's own stock counts: 5 × 20 = 100. The 1.5 sold is not taken
  // off again.
  EXPECT_EQ(table.rows[1][6], ReportCell(100.0));
}

TEST(ShopReportRecordsTest, AWithdrawalGivesARowPerLineAndMemberBalancesIgnoreThePeriod) {
  StockWithdraw withdraw;
  withdraw.storeId = kReportShop;
  withdraw.createdAt = DateTime::utc(2026, 3, 10, 6);
  withdraw.reason = StockWithdrawReason::damage;
  withdraw.actor = "สมชาย";
  for (const char* name : {"ไข่", "นม", "ขนม"}) {
    // A line costs 2 × 3.5 = 7, and the three lines become three rows with the same time and
    // reason.
    withdraw.lines.push_back({.productId = name, .productName = name, .qty = 2, .unitCost = 3.5});
  }
  Member member;
  member.storeId = kReportShop;
  member.points = 40;
  // 18:00 UTC on 31 December is 01:00 on 1 January in the shop, so the table shows the next year.
  // The date lies outside the period, yet the member is listed.
  member.createdAt = DateTime::utc(2025, 12, 31, 18);
  const ShopReports reports({.shopCode = kReportShop,
                             .period = kRecordDay,
                             .members = recordList<Member>({member}),
                             .withdrawals = recordList<StockWithdraw>({withdraw})});

  const ShopReportTable withdrawals = reports.build(ShopReportKind::withdrawals);
  ASSERT_EQ(withdrawals.rows.size(), 3u);
  for (const ReportRow& row : withdrawals.rows) {
    EXPECT_EQ(row[0], withdrawals.rows[0][0]);
    EXPECT_EQ(row[4], ReportCell(7.0));
    EXPECT_EQ(row[5], ReportCell(std::string("ของเสีย / ชำรุด")));
  }
  const ShopReportTable balances = reports.build(ShopReportKind::memberBalances);
  ASSERT_EQ(balances.rows.size(), 1u);
  // The member has no name, so a general word for a member is shown instead.
  EXPECT_EQ(balances.rows[0][0], ReportCell(std::string("สมาชิก")));
  EXPECT_EQ(balances.rows[0][4], ReportCell(std::string("01/01/2026")));
}

}  // namespace
}  // namespace tamberlo
