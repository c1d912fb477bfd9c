/*
 * Checks the summary of sales, voids and credit notes for a period, and the CSV files made from
 * it. Sales are wrapped as rows and passed to fromSales with a period, a search text and the shop.
 * The summary sorts them into three lists and adds up whole hundredths of a baht, from which the
 * net figures, product totals and files are drawn. Voids and credit notes are kept apart, because
 * a void removes a sale while a credit note is subtracted from the takings.
 */
#include "services/reports/sales_adjustment_summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportRows;
using testing::reportSale;

const ReportPeriod kAdjustmentMonth{{2026, 3, 1}, {2026, 3, 31}};

Sale creditNote(std::string id, DateTime at, double total, double vat) {
  // A negative total gets quantity -1 at a negative price, so the line amount comes out positive
  // while the note's total stays negative. This lets one helper make notes of either sign.
  Sale note = reportSale(std::move(id), at, {reportLine("p_tea", "ชา", total < 0 ? -1 : 1, total)});
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceReceiptNo = "R-src";
  info->reason = "สินค้าเสีย";
  note.returnInfo = info;
  // This replaces the total that reportSale worked out from the line, so it must come after that
  // call.
  note.total = total;
  note.vatAmount = vat;
  return note;
}

SalesAdjustmentSummary summaryOf(std::vector<Sale> sales, std::string_view search = "",
                                 const ReportPeriod& period = kAdjustmentMonth) {
  return SalesAdjustmentSummary::fromSales(reportRows(std::move(sales)), period, search, kReportShop);
}

TEST(SalesAdjustmentSummaryTest, AKeptVoidedCopyWinsWhicheverComesFirst) {
  // The two copies share one id. Were the active one to win, the 50 baht would count as taken;
  // instead 5000 shows under cancelled and the gross is 0, in either order.
  Sale active = reportSale("a", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 50)});
  Sale voided = active;
  voided.status = SaleStatus::voided;
  voided.cancelledAt = DateTime::utc(2026, 3, 3, 3);
  for (const auto& order : {std::vector<Sale>{voided, active}, std::vector<Sale>{active, voided}}) {
    const SalesAdjustmentSummary summary = summaryOf(order);
    EXPECT_TRUE(summary.sales().empty());
    ASSERT_EQ(summary.cancelled().size(), 1u);
    EXPECT_EQ(summary.cancelledCents(), 5000);
    EXPECT_EQ(summary.grossTaxTotalCents(), 0);
  }
}

TEST(SalesAdjustmentSummaryTest, AVoidIsDatedByItsCancelDay) {
  // Sold on 20 February and cancelled on 3 March, the receipt counts as a March void. February
  // then lists it nowhere, neither as a sale nor as a void.
  Sale voided = reportSale("a", DateTime::utc(2026, 2, 20, 3), {reportLine("p_tea", "ชา", 1, 50)});
  voided.status = SaleStatus::voided;
  voided.cancelledAt = DateTime::utc(2026, 3, 3, 3);
  EXPECT_EQ(summaryOf({voided}).cancelled().size(), 1u);
  const ReportPeriod february{{2026, 2, 1}, {2026, 2, 28}};
  const SalesAdjustmentSummary before = summaryOf({voided}, "", february);
  EXPECT_TRUE(before.cancelled().empty() && before.sales().empty() && before.creditNotes().empty());
}

TEST(SalesAdjustmentSummaryTest, CreditsCountTheSameWhateverTheirSignAndRoundPerSale) {
  Sale sale = reportSale("s", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 107)});
  sale.vatAmount = 7;
  // Each note is rounded before adding. VAT is 70 + 70 + 0 + 0 = 140; summing first would turn the
  // two 0.004 into one more. Net is 1000 twice and 100 twice, since 0.996 rounds to 1.00, and 2200
  // + 140 gives 2340.
  const SalesAdjustmentSummary summary = summaryOf({sale, creditNote("n1", DateTime::utc(2026, 3, 4, 3), -10.7, -0.7),
                                                    creditNote("n2", DateTime::utc(2026, 3, 5, 3), 10.7, 0.7),
                                                    creditNote("d1", DateTime::utc(2026, 3, 6, 3), 1, 0.004),
                                                    creditNote("d2", DateTime::utc(2026, 3, 6, 4), 1, 0.004)});
  EXPECT_EQ(summary.creditVatCents(), 140);  // the two 0.004 add nothing
  EXPECT_EQ(summary.creditNetCents(), 2 * 1000 + 2 * 100);
  EXPECT_EQ(summary.creditTotalCents(), 2340);
  EXPECT_EQ(summary.refundedCents(), 2340);
  // From the sale of 10700 with 700 VAT remain 8360 and 560, which leaves 7800 before VAT.
  EXPECT_EQ(summary.netTaxTotalCents(), 10700 - 2340);
  EXPECT_EQ(summary.netVatCents(), 700 - 140);
  EXPECT_EQ(summary.netBeforeVatCents(), 8360 - 560);
  EXPECT_EQ(summary.returnedLineCount(), 4);
  const std::vector<AdjustmentProductTotal> products = summary.products();
  ASSERT_EQ(products.size(), 1u);
  // The four notes return one tea each. Quantities of -1 and 1 both add one, so they do not cancel
  // out.
  EXPECT_EQ(products[0].returnedQty, 4);
  EXPECT_EQ(products[0].returnedCents, 2340);
}

TEST(SalesAdjustmentSummaryTest, SearchIsTrimmedAndIgnoresLatinCase) {
  Sale member = reportSale("m", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 50)});
  member.memberName = "john";
  Sale other = reportSale("o", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 50)});
  // Trimmed and with case ignored, the search matches the member name of the first sale, and the
  // second has no such text.
  EXPECT_EQ(summaryOf({member, other}, "  JOHN ").sales().size(), 1u);
  // The source receipt number stands on credit notes, so it finds none of the plain sales but does
  // find the note below.
  EXPECT_EQ(summaryOf({member, other}, "r-src").sales().size(), 0u);
  EXPECT_EQ(
      summaryOf({member, other, creditNote("n", DateTime::utc(2026, 3, 4, 3), -5, 0)}, "R-SRC").creditNotes().size(),
      1u);
}

TEST(SalesAdjustmentSummaryTest, FilesQuoteEveryCellPutTheGuardInsideAndEndWithALineBreak) {
  // The sum before VAT is 1070.50 - 70.03 = 1000.47, and the file shows the amounts without their
  // minus sign.
  Sale note = creditNote("n", DateTime::utc(2026, 3, 4, 3), -1070.5, -70.03);
  // The name starts with a minus, which a spreadsheet may read as a formula, so the cell gets an
  // apostrophe inside its quotes. Quotes in the name are doubled. The quantity loses its sign and
  // gains a thousands separator, and 03:00 UTC is printed as 10:00 shop time.
  note.lines = {reportLine("p_rice", "-ข้าว \"หอม\"", -1234.5, 1), reportLine("p_egg", "ไข่", -2, 5, "แผง")};
  const SalesAdjustmentSummary summary = summaryOf({note});

  EXPECT_EQ(SalesAdjustmentSummary::documentsCsv(summary.documents()),
            "\xEF\xBB\xBF\"ประเภท\",\"วันที่ทำรายการ\",\"เลขเอกสาร\",\"บิลอ้างอิง\",\"เหตุผล\",\"มูลค่าก่อน VAT\","
            "\"VAT\",\"ยอดรวม\",\"จำนวนรายการ\",\"รายการสินค้า / บริการ\"\r\n"
            "\"ใบลดหนี้ / คืนสินค้า\",\"04/03/2026 10:00\",\"R-n\",\"R-src\",\"สินค้าเสีย\",\"1000.47\",\"70.03\","
            "\"1070.50\",\"2\",\"'-ข้าว \"\"หอม\"\" × 1,234.5 ชิ้น · ไข่ × 2 แผง\"\r\n");
  const std::string empty = summaryOf({}).taxSummaryCsv();
  EXPECT_EQ(empty.substr(0, empty.find("\r\n")), "\xEF\xBB\xBF\"รายการสรุป\",\"จำนวนเงิน\",\"หน่วย\"");
  EXPECT_NE(empty.find("\"ยอดขายสุทธิหลังลดหนี้\",\"0.00\",\"บาท\"\r\n"), std::string::npos);
  // Without any sales the file still has its header and ten rows, each ended by a line break.
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 11);
  // Below one baht the whole part is 0 and carries no sign, so the minus has to be written
  // separately.
  EXPECT_EQ(SalesAdjustmentSummary::amount(-5), "-0.05");
}

}  // namespace
}  // namespace tamberlo
