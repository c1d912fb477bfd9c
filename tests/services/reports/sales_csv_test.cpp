/*
 * Compares the two sales CSV exports with exact expected text, from single numbers and rows up to
 * whole files. Sales are built at shop wall-clock times and passed to exportLines, which writes a
 * row per sale line, or to exportReceipts, which writes a row per bill. The expected text fixes
 * the byte order mark, the header and the line feeds between rows with none at the end, so a
 * change in column order or rounding shows up here.
 */
#include "services/reports/sales_csv.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/services/reports/report_fixtures.hpp"
#include "tests/support/scoped_time_zone.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::reportPayment;
using testing::reportRows;
using testing::reportSale;

// A moment of the shop's wall clock (UTC+7).
DateTime csvShopTime(int day, int hour, int minute = 0) {
  // csvShopTime(4, 23, 15) is 23:15 on 4 March in the shop, which is 16:15 UTC on the same day.
  return shopDayStartUtc({2026, 3, day}).add(std::chrono::hours(hour) + std::chrono::minutes(minute));
}

constexpr const char* kLinesHeader =
    "\xEF\xBB\xBFวันที่,เวลา,เลขที่ใบเสร็จ,สินค้า,จำนวน,หน่วย,ราคาต่อหน่วย,ส่วนลดรายการ,ยอดรายการ,มีVAT,"
    "ยอดสุทธิใบเสร็จ,ภาษีขายVATใบเสร็จ,พนักงาน,สถานะ";

// 0.125 is exact in binary, so 0.13 shows that a half is rounded up. 19.999 gives 20.00 and not
// 20, because wholeness is judged before rounding.
TEST(SalesCsvTest, NumbersAreWholeOrTwoDecimalsAndOnlyCommaQuoteOrLineFeedIsQuoted) {
  const struct {
    double value;
    const char* text;
  } numbers[] = {{2, "2"},
                 {1.5, "1.50"},
                 {19.999, "20.00"},
                 {-5, "-5"},
                 {0.125, "0.13"},
                 // Written as the screens write them.
                 {std::numeric_limits<double>::quiet_NaN(), "0"},
                 {std::numeric_limits<double>::infinity(), "0"}};
  for (const auto& n : numbers) EXPECT_EQ(SalesCsv::numberText(n.value), n.text) << n.value;
  // The row encoder lets a carriage return and a leading minus through unchanged; the apostrophe
  // guard is seen in the exports instead.
  EXPECT_EQ(SalesCsv::encodeRow({"a,b", "say \"hi\"", "x\ry", "x\ny", "-5"}),
            "\"a,b\",\"say \"\"hi\"\"\",x\ry,\"x\ny\",-5");
}

TEST(SalesCsvTest, LinesGuardFormulaTextsAndMarkExemptLines) {
  Sale sale = reportSale("a", csvShopTime(4, 23, 15),
                         {reportLine("p_tea", "=cmd|' /C calc'!A0", 1.5, 20), reportLine("p_cake", "เค้ก", 2, 19.999)});
  sale.lines[1].vatExempt = true;
  sale.total = 69.998;
  sale.soldBy = "\tสมชาย";
  const std::string csv = SalesCsv::exportLines(reportRows({sale}));
  // The second line comes to 2 × 19.999 = 39.998, written 40.00. The bill total 69.998 is repeated
  // as 70.00 on both rows, so adding up that column would count the bill twice.
  EXPECT_EQ(csv, std::string(kLinesHeader) +
                     "\n04/03/2026,23:15,R-a,'=cmd|' /C calc'!A0,1.50,ชิ้น,20,0,30,มี,70.00,0,'\tสมชาย,ปกติ"
                     "\n04/03/2026,23:15,R-a,เค้ก,2,ชิ้น,20.00,0,40.00,ไม่มี,70.00,0,'\tสมชาย,ปกติ");
}

TEST(SalesCsvTest, ReceiptsShowTaxFilingViewPaymentsAndStatus) {
  Sale paid = reportSale("a", csvShopTime(4, 9, 5), {reportLine("p_tea", "ชา", 1, 120)});
  // The payments come to 150 for a bill of 120. This file prints them as recorded and does not
  // take the extra 30 off the cash.
  paid.payments = {reportPayment(PaymentMethod::card, 100, "Visa"), reportPayment(PaymentMethod::cash, 50)};
  paid.buyerName = "+บริษัท";
  // A bill with nothing but a service line gets no row: the expected text has no R-s.
  Sale serviceOnly = reportSale("s", csvShopTime(4, 10), {reportLine("svc_topup", "เติมเงิน", 1, 100)});
  Sale voidedNote = reportSale("v", csvShopTime(4, 11), {reportLine("p_tea", "ชา", -1, 120)});
  voidedNote.returnInfo = std::make_shared<SaleReturnInfo>();
  // A voided bill that carries return info keeps its row, with its negative amounts and the
  // cancelled status.
  voidedNote.status = SaleStatus::voided;

  const std::string csv = SalesCsv::exportReceipts(reportRows({paid, serviceOnly, voidedNote}));

  const std::string header =
      "\xEF\xBB\xBFวันที่,เวลา,เลขที่ใบเสร็จ,พนักงาน,จำนวนรายการ,ยอดก่อนส่วนลด,ส่วนลด,ภาษีขาย VAT,ยอดสุทธิ,"
      "ชำระเงิน,สมาชิก,เบอร์สมาชิก,ผู้ขอใบกำกับ,เลขผู้เสียภาษี,สถานะ";
  EXPECT_EQ(csv, header + "\n04/03/2026,09:05,R-a,สมชาย,1,120,0,0,120,Visa 100 | เงินสด 50,,,'+บริษัท,,ปกติ" +
                     "\n04/03/2026,11:00,R-v,สมชาย,1,-120,0,0,-120,,,,,,ยกเลิก");
}

// A sale just after the shop's midnight belongs to that shop day in both
// files, whatever zone the device runs in and however the time was stored.
TEST(SalesCsvTest, DateAndTimeAreShopTimeOnEveryDeviceZone) {
  // 00:30 on 4 March in the shop is 17:30 UTC on 3 March, so dates taken from the device's zone
  // would be a day early in UTC and New York.
  const DateTime afterMidnight = csvShopTime(4, 0, 30);
  for (const char* zone : {"UTC", "Asia/Bangkok", "America/New_York"}) {
    testing::ScopedTimeZone device(zone);
    // toLocal runs while the loop's zone is in force, so the local form differs from zone to zone.
    for (const DateTime& stored : {afterMidnight.toUtc(), afterMidnight.toLocal()}) {
      const Sale sale = reportSale("a", stored, {reportLine("p_tea", "ชา", 1, 64)});
      const std::string lines = SalesCsv::exportLines(reportRows({sale}));
      const std::string receipts = SalesCsv::exportReceipts(reportRows({sale}));
      EXPECT_NE(lines.find("\n04/03/2026,00:30,R-a,ชา,"), std::string::npos) << zone << "\n" << lines;
      EXPECT_NE(receipts.find("\n04/03/2026,00:30,R-a,"), std::string::npos) << zone << "\n" << receipts;
    }
  }
}

TEST(SalesCsvTest, WithoutSalesEachFileIsTheMarkAndTheHeader) {
  // The header ends without a line feed, because a row brings its own in front.
  EXPECT_EQ(SalesCsv::exportLines({}), kLinesHeader);
  EXPECT_EQ(SalesCsv::exportReceipts({}).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tamberlo
