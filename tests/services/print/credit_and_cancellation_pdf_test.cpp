/*
 * Renders credit notes and bill cancellation notes to PDF and checks the text, fonts and page
 * numbers read back from them. Two builders turn a common fixture sale into a return or a voided
 * sale, and each test then changes the fields it is about. Some tests call render directly; others
 * call build, which gives a future and needs the manual loop moved until it is done. Both
 * documents hold an original followed by a copy, but they number their pages differently.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdlib>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/tax_documents/cancellation_pdf.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"
#include "tests/services/print/document_fixtures.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

// Makes a return out of an ordinary sale: total and VAT are negated here, while callers pass
// quantities that are already negative. The amounts in the return info are fixed and do not follow
// from the lines.
Sale returnSale(std::vector<CartLine> lines, bool taxDocument) {
  Sale sale = testing::documentSale(std::move(lines));
  for (auto& line : sale.lines) line.unit = "ขวด";
  sale.total = -sale.total;
  sale.vatAmount = -sale.vatAmount;
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceReceiptNo = "251215010007";
  info->sourceDate = DateTime::utc(2025, 12, 15, 3, 5);
  info->reason = "สินค้าชำรุด";
  info->taxDocument = taxDocument;
  info->issuerName = "บริษัท สมใจ จำกัด";
  // In hundredths of a baht: 250075 less the earlier 10000 leaves 2,400.75, and less this credit
  // of 2804 leaves 2,372.71. The first test looks for these sums on the page.
  info->originalNetCents = 250075;
  info->previousCreditNetCents = 10000;
  info->creditNetCents = 2804;
  // Only the first line goes back to stock, so a second line shows the other wording.
  info->restockLineIds = {sale.lines.empty() ? "" : sale.lines.front().lineId};
  sale.returnInfo = info;
  return sale;
}

// Leaves cancelledAt as the fixture has it; a test that needs a cancellation time sets it itself.
Sale voidedSale(std::vector<CartLine> lines) {
  Sale sale = testing::documentSale(std::move(lines));
  sale.status = SaleStatus::voided;
  sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
  return sale;
}

// The footers' page texts, in page order.
std::vector<std::string> footerPages(const std::vector<std::uint8_t>& pdf) {
  std::vector<std::string> footers;
  const int pages = testing::pdfInfo(pdf).pages;
  for (int page = 1; page <= pages; ++page) {
    const auto match =
        QRegularExpression(R"(· (\S+) · หน้า (\d+))").match(QString::fromStdString(testing::pdfText(pdf, page)));
    footers.push_back(match.hasMatch() ? match.captured(2).toStdString() : "?");
  }
  return footers;
}

// Runs a test with the process in New York time, so that a date printed in the machine's own zone
// would differ from the expected UTC+7 one: 03:05 UTC must print as 10:05, not as 22:05 of the day
// before.
class ShopTimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Copied into a string because the setenv below may invalidate the pointer from getenv. An
    // unset variable is kept apart from an empty one, so TearDown can unset it again.
    saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "America/New_York", 1);
    // Makes the C library take up the changed variable.
    tzset();
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ShopTimeZone, CreditNoteTitlesChannelAndSatangRows) {
  testing::testApplication();
  // The second line has quantity -0.0, which puts a zero row in the table. With taxDocument false,
  // the note must say it is not a tax document and must not refer to a tax invoice.
  Sale sale = returnSale({testing::documentLine("น้ำปลา", -2, 15), testing::documentLine("ซีอิ๊ว", -0.0, 20)}, false);
  sale.payments = {PaymentSplit{PaymentMethod::promptPay, -30}};
  const auto pdf = CreditNotePdf::render(sale, std::nullopt);
  // One page for the original and one for the copy.
  ASSERT_EQ(testing::pdfInfo(pdf).pages, 2);
  for (const auto& font : testing::pdfFonts(pdf)) EXPECT_TRUE(font.starts_with("NotoSans")) << font;
  const std::string text = testing::pdfText(pdf, 1);
  for (const std::string& wanted : {"ใบลดหนี้ / ใบคืนเงิน",
                                    "(ไม่ใช่เอกสารภาษี)",
                                    "อ้างอิงใบเสร็จ 251215010007 วันที่ 15/12/2025 10:05",
                                    "วันที่: 17/12/2025 00:30",
                                    "เหตุผลในการลดหนี้: สินค้าชำรุด",
                                    "คืนผ่าน: เงินโอน",
                                    "2 ขวด",
                                    "30.00",
                                    "0 ขวด",
                                    "คืนเข้าสต็อก",
                                    "ไม่คืนสต็อก",
                                    "2,500.75 บาท",
                                    "100.00 บาท",
                                    "2,400.75 บาท",
                                    "28.04 บาท",
                                    "2,372.71 บาท",
                                    "รวมเงินคืน",
                                    "ลูกค้าทั่วไป",
                                    "เลขประจำตัวผู้เสียภาษีอากร -",
                                    "251216010042 · ต้นฉบับ · หน้า 1"}) {
    EXPECT_GE(testing::occurrences(text, wanted), 1) << wanted << "\n" << text;
  }
  EXPECT_EQ(testing::occurrences(text, "อ้างอิงใบกำกับภาษี"), 0);
  EXPECT_EQ(testing::occurrences(text, "-30.00"), 0) << "table and refund print absolute values";
}

TEST(CreditNotePdfTest, TaxCreditNoteAndRefundChannels) {
  testing::testApplication();
  struct Case {
    std::vector<PaymentSplit> payments;
    const char* channel;
  };
  // No payment prints a dash, cash and card print their own wording; the transfer wording is
  // covered by the test above.
  for (const Case& c : {Case{{}, "คืนผ่าน: -"}, Case{{PaymentSplit{PaymentMethod::cash, -10}}, "คืนผ่าน: เงินสด"},
                        Case{{PaymentSplit{PaymentMethod::card, -10}}, "คืนผ่าน: บัตร / ผู้ให้บริการ"}}) {
    Sale sale = returnSale({testing::documentLine("น้ำปลา", -1, 10)}, true);
    sale.payments = c.payments;
    // Reads page 2, the copy, so the reference and channel are checked there as well.
    const std::string text = testing::pdfText(CreditNotePdf::render(sale, std::nullopt), 2);
    EXPECT_GE(testing::occurrences(text, c.channel), 1) << text;
    EXPECT_GE(testing::occurrences(text, "อ้างอิงใบกำกับภาษี / ใบเสร็จ 251215010007"), 1);
    EXPECT_EQ(testing::occurrences(text, "(ไม่ใช่เอกสารภาษี)"), 0);
    EXPECT_GE(testing::occurrences(text, "สำเนา"), 1);
  }
}

TEST(CreditNotePdfTest, IssuerComesFromTheReturnAndRefusalsComeFirst) {
  testing::testApplication();
  Sale sale = returnSale({testing::documentLine("น้ำปลา", -1, 10)}, true);
  // Works on a copy of the return info and then swaps the pointer, leaving the shared object as it
  // was.
  auto info = std::make_shared<SaleReturnInfo>(*sale.returnInfo);
  info->issuerAddress = "1 ถนนเจริญกรุง";
  info->issuerTaxId = "0105500000001";
  info->issuerBranch = "สาขา 00003";
  sale.returnInfo = info;
  const std::string text = testing::pdfText(CreditNotePdf::render(sale, std::nullopt), 1);
  for (const std::string& wanted : {"1 ถนนเจริญกรุง", "เลขประจำตัวผู้เสียภาษีอากร 0105500000001", "สาขา 00003"}) {
    EXPECT_GE(testing::occurrences(text, wanted), 1) << wanted;
  }
  EXPECT_EQ(testing::occurrences(text, "ร้านสมใจการค้า"), 0);

  ManualScheduler loop;
  Sale plain = testing::documentSale({testing::documentLine("น้ำปลา", 1, 10)});
  // The loop is never advanced here, so the future can be done only if the refusal was made during
  // the call itself.
  auto refused = CreditNotePdf::build(loop, plain, std::nullopt);
  ASSERT_TRUE(refused.isDone()) << "refused before any worker starts";
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the error
  // type.
  EXPECT_THROW(
      {
        try {
          refused.get();
        } catch (const StateError& e) {
          EXPECT_STREQ(e.what(), "รายการนี้ไม่ใช่ใบลดหนี้");
          throw;
        }
      },
      StateError);
  // Two sales that must be refused: one that was not voided, and a return that was. The voided
  // status alone does not make a sale a cancelled bill.
  for (Sale wrong : {plain, [&] {
                       Sale r = returnSale({}, false);
                       r.status = SaleStatus::voided;
                       return r;
                     }()}) {
    auto cancelled = CancellationPdf::build(loop, wrong, "ร้าน");
    ASSERT_TRUE(cancelled.isDone());
    try {
      cancelled.get();
      // Reached only when get() does not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "not refused";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "รายการนี้ไม่ใช่บิลที่ยกเลิก");
    }
  }
}

TEST(CreditNotePdfTest, LongReturnNumbersEachCopysPagesFromOne) {
  testing::testApplication();
  ManualScheduler loop;
  auto built = CreditNotePdf::build(loop, returnSale(testing::manyLines(40), true), std::nullopt);
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  ASSERT_FALSE(built.hasError());
  const auto pdf = built.get();
  // Two pages per copy, with the count starting again at 1 for the copy. The cancellation note
  // counts straight through instead.
  EXPECT_EQ(footerPages(pdf), (std::vector<std::string>{"1", "2", "1", "2"}));
  const std::string second = testing::pdfText(pdf, 2);
  EXPECT_EQ(testing::occurrences(second, "รายการสินค้า"), 1) << "the table header repeated";
  EXPECT_EQ(testing::occurrences(second, "ใบลดหนี้"), 1) << "the header repeated";
  EXPECT_EQ(testing::occurrences(second, "ลงชื่อ"), 2) << "signatures on the last page";
  // Together with the check above, this puts the signatures on the last page of a copy and not on
  // each page.
  EXPECT_EQ(testing::occurrences(testing::pdfText(pdf, 1), "ลงชื่อ"), 0);
  testing::saveReviewShot(testing::pdfPage(pdf, 1, 60), "credit_note_page1.png");
  testing::saveReviewShot(testing::pdfPage(pdf, 2, 60), "credit_note_page2.png");
}

TEST_F(ShopTimeZone, CancellationNoteLinesAndDocumentPageNumbers) {
  testing::testApplication();
  Sale sale = voidedSale({testing::documentLine("กาแฟเย็น", 1, 45.5, 0.5)});
  // 18:00 UTC is 01:00 on the next day at UTC+7, so the printed date changes as well as the hour.
  sale.cancelledAt = DateTime::utc(2025, 12, 16, 18, 0);
  sale.memberName = "คุณมาลี";
  // Set after the sale was built, so the total stays 45.00, which is 45.50 less the line's own
  // 0.50. The discount is printed beside it and not taken off again.
  sale.discount = 5;
  const auto pdf = CancellationPdf::render(sale, "ร้านสมใจการค้า");
  ASSERT_EQ(testing::pdfInfo(pdf).pages, 2);
  const std::string text = testing::pdfText(pdf, 1);
  for (const std::string& wanted :
       {"ใบยกเลิกบิล", "ต้นฉบับ · อ้างอิงบิล 251216010042", "ร้านสมใจการค้า", "วันที่ขาย 17/12/2025 00:30",
        "วันที่ยกเลิก 17/12/2025 01:00", "เหตุผล: ลูกค้าเปลี่ยนใจ", "ลูกค้า: คุณมาลี", "1.0 ชิ้น", "45.00", "ส่วนลดเดิม 5.00 บาท",
        "ยอดยกเลิก 45.00 บาท", "เอกสารอ้างอิงการยกเลิก ไม่ใช่ใบเสร็จรับเงินหรือใบลดหนี้ภาษี",
        "การพิมพ์เอกสารนี้ไม่ทำรายการคืนเงินหรือปรับสต็อกซ้ำ", "อนุมัติ ................................"}) {
    EXPECT_GE(testing::occurrences(text, wanted), 1) << wanted << "\n" << text;
  }
  EXPECT_EQ(footerPages(pdf), (std::vector<std::string>{"1", "2"}));
  // Without a time and a reason those lines stay and show a dash, but without a member the
  // customer line is left out altogether.
  Sale bare = voidedSale({testing::documentLine("กาแฟเย็น", 1, 45)});
  bare.cancelReason = std::nullopt;
  const std::string bareText = testing::pdfText(CancellationPdf::render(bare, "ร้าน"), 1);
  EXPECT_GE(testing::occurrences(bareText, "วันที่ยกเลิก -"), 1);
  EXPECT_GE(testing::occurrences(bareText, "เหตุผล: -"), 1);
  EXPECT_EQ(testing::occurrences(bareText, "ลูกค้า:"), 0);
}

TEST(CancellationPdfTest, LongVoidedSaleNumbersTheCopyAfterTheOriginal) {
  testing::testApplication();
  ManualScheduler loop;
  const Sale sale = voidedSale(testing::manyLines(45));
  auto built = CancellationPdf::build(loop, sale, "ร้านสมใจการค้า");
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  ASSERT_FALSE(built.hasError());
  const auto pdf = built.get();
  // Original and copy take two pages each, and the copy goes on at 3.
  EXPECT_EQ(footerPages(pdf), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Page 2 continues the original, so the table's title must appear there once more.
  EXPECT_EQ(testing::occurrences(testing::pdfText(pdf, 2), "สินค้าที่ถูกยกเลิก"), 1);
  EXPECT_EQ(CancellationPdf::fileName(sale), "cancelled-bill-251216010042.pdf");
  testing::saveReviewShot(testing::pdfPage(pdf, 1, 60), "cancellation_page1.png");
  testing::saveReviewShot(testing::pdfPage(pdf, 2, 60), "cancellation_page2.png");
}

}  // namespace
}  // namespace tamberlo
