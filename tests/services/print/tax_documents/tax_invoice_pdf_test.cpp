/*
 * Renders tax invoices to PDF bytes and reads them back as page counts, fonts, text, images and
 * pixels. invoiceOf feeds a sale, a shop and the buyer's fields to TaxInvoicePdf::render, and the
 * tests look for the expected Thai texts on each page. A document holds the original followed by
 * the copy, so page and image counts come in pairs. The last test goes through the asynchronous
 * build instead and compares the first page with a stored picture.
 */
#include "services/print/tax_documents/tax_invoice_pdf.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>
#include <map>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/services/print/document_fixtures.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using InvoicePdfBytes = std::vector<std::uint8_t>;

// Encodes a plain green square as PNG in memory. The format has no alpha channel, so drawing it
// adds one image to the PDF and no separate transparency mask, which keeps the image counts
// simple.
InvoicePdfBytes pngLogo() {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {data.begin(), data.end()};
}

// Puts the arguments in the order a test cares about and passes them on in the order render takes,
// where the buyer's address comes first. The three buyer fields are strings, so a swapped pair
// would still compile. The default name is a blank, not an empty string, so that the walk-in
// customer text is also checked for blanks.
InvoicePdfBytes invoiceOf(const Sale& sale, const ShopSettings& shop, const std::string& buyerName = " ",
                          const std::string& buyerTaxId = "", const std::string& buyerAddress = "",
                          std::optional<InvoicePdfBytes> fallback = std::nullopt) {
  return TaxInvoicePdf::render(buyerAddress, buyerName, buyerTaxId, fallback, sale, shop);
}

// Positions in the first column of each table row, page by page.
std::vector<int> positionsOnPage(const std::string& text) {
  std::vector<int> positions;
  // Matches rows such as "17 สินค้าทดสอบ17 1 10 10". The back-reference makes the number in the
  // name equal the position, so a row with mixed-up cells does not match and shows up as a gap.
  // The multiline option lets ^ and $ work on each line of the page.
  auto rows = QRegularExpression(R"(^(\d{1,3}) สินค้าทดสอบ\1 1 10 10$)", QRegularExpression::MultilineOption)
                  .globalMatch(QString::fromStdString(text));
  while (rows.hasNext()) positions.push_back(rows.next().captured(1).toInt());
  return positions;
}

TEST(TaxInvoicePdfTest, TwoA4PagesCarryThePartsTextsInTheShippedFaces) {
  // Qt needs its application object before fonts can be used, so each test asks for it first.
  testing::testApplication();
  const Sale sale = testing::documentSale({testing::documentLine("น้ำดื่ม", 1.5, 10, 1)});
  ShopSettings shop = testing::documentShop();
  // A footer of blanks counts as not set, so the default thanks is expected below; the line break
  // after it in the expected text rules out a longer footer.
  shop.receiptFooter = "   ";
  const auto pdf = invoiceOf(sale, shop);
  const auto info = testing::pdfInfo(pdf);
  EXPECT_EQ(info.pages, 2);
  // Qt writes the media box in whole points.
  EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
  EXPECT_NEAR(info.pageSize.height(), 841.89, 0.5);
  // A name outside this family would mean that Qt had put in a font of the machine, and the output
  // would then differ from one computer to the next.
  for (const auto& font : testing::pdfFonts(pdf)) EXPECT_TRUE(font.starts_with("NotoSans")) << font;
  for (int page = 1; page <= 2; ++page) {
    const std::string text = testing::pdfText(pdf, page);
    // Page 1 is the original and page 2 the copy, each marked exactly once.
    EXPECT_EQ(testing::occurrences(text, page == 1 ? "ต้นฉบับ" : "สำเนา"), 1) << text;
    for (const std::string& wanted :
         {"ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า", "ร้านสมใจการค้า", "โทร. 02-123-4567",
          "เลขประจำตัวผู้เสียภาษีอากร 0105561234567  สาขา สำนักงานใหญ่", "ลูกค้าทั่วไป", "เลขที่: 251216010042", "16/12/2025",
          "พนักงาน: สมชาย", "ภาษีมูลค่าเพิ่ม 7%", "มูลค่าก่อน VAT", "ยอดรวมทั้งสิ้น", "ขอบคุณที่อุดหนุน\n", "อำนาจลงนาม / ผู้ขาย"}) {
      EXPECT_GE(testing::occurrences(text, wanted), 1) << wanted << "\n" << text;
    }
    // The line: 1.5 × 10 − 1.
    EXPECT_GE(testing::occurrences(text, "1 น้ำดื่ม 1.5 10 14\n"), 1) << text;
    // A missing tax id prints one dash. The empty address and the blank name must not print
    // another, so the count is exact.
    EXPECT_EQ(testing::occurrences(text, "—"), 1) << "the buyer's missing tax id";
  }
}

TEST(TaxInvoicePdfTest, SellerAndBuyerFieldsFollowWhatIsGiven) {
  testing::testApplication();
  const Sale sale = testing::documentSale({testing::documentLine("ข้าวสาร", 2, 250.25)});
  // The function edits a shop made new for the case, so changes do not carry over. The two lists
  // hold texts that must and must not appear.
  struct Case {
    const char* what;
    std::function<void(ShopSettings&)> shop;
    std::string buyerName, buyerTaxId, buyerAddress;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {"no tax id, no branch",
       [](ShopSettings& s) {
         // An empty tax id turns into a dash, while a blank branch drops its part of the line. The
         // buyer's own branch is in the address, so the absent list names the seller's branch in
         // full.
         s.taxId = "";
         s.branchName = " ";
       },
       "บริษัท เอ จำกัด",
       "0999999999999",
       "สาขา 00001\n12 ถนนพระราม 4",
       {"เลขประจำตัวผู้เสียภาษีอากร —", "บริษัท เอ จำกัด", "0999999999999", "สาขา 00001", "12 ถนนพระราม 4"},
       {"สาขา สำนักงานใหญ่", "ลูกค้าทั่วไป"}},
      {"company name and own footer",
       [](ShopSettings& s) {
         // A company name replaces the shop name, so the latter must be gone. The rate is a
         // fraction, so 0.1 prints as 10%, and the expected 500.5 is 2 × 250.25.
         s.taxCompanyName = " บริษัท สมใจ จำกัด ";
         s.receiptFooter = "ขอบคุณที่อุดหนุนค่ะ";
         s.vatRate = 0.1;
       },
       "",
       "",
       "",
       {"บริษัท สมใจ จำกัด", "ขอบคุณที่อุดหนุนค่ะ", "ภาษีมูลค่าเพิ่ม 10%", "500.5"},
       {"ร้านสมใจการค้า"}},
  };
  for (const auto& c : cases) {
    ShopSettings shop = testing::documentShop();
    c.shop(shop);
    const std::string text = testing::pdfText(invoiceOf(sale, shop, c.buyerName, c.buyerTaxId, c.buyerAddress), 1);
    for (const auto& wanted : c.present) EXPECT_GE(testing::occurrences(text, wanted), 1) << c.what << ": " << wanted;
    for (const auto& unwanted : c.absent)
      EXPECT_EQ(testing::occurrences(text, unwanted), 0) << c.what << ": " << unwanted;
  }
}

TEST(TaxInvoicePdfTest, StoredLogoEvenEmptyWinsOverTheFallback) {
  testing::testApplication();
  const Sale sale = testing::documentSale({testing::documentLine("น้ำดื่ม", 1, 10)});
  ShopSettings shop = testing::documentShop();
  shop.logoBytes = std::nullopt;
  // One logo on the original and one on the copy make two images.
  EXPECT_EQ(testing::pdfImageCount(invoiceOf(sale, shop, "", "", "", pngLogo())), 2) << "the fallback on each copy";
  EXPECT_EQ(testing::pdfImageCount(invoiceOf(sale, shop)), 0) << "neither";
  // An empty vector is still a stored value, unlike nullopt, so it means no logo and must not
  // bring the fallback back.
  shop.logoBytes = std::vector<std::uint8_t>{};
  EXPECT_EQ(testing::pdfImageCount(invoiceOf(sale, shop, "", "", "", pngLogo())), 0) << "an empty stored logo";
  shop.logoBytes = pngLogo();
  EXPECT_EQ(testing::pdfImageCount(invoiceOf(sale, shop)), 2) << "the stored logo";
}

// A sale too long for a page flows: every line once in each copy, the
// totals once a copy on its last page, the header row on every page.
TEST(TaxInvoicePdfTest, TwoHundredLinesFlowOverSeveralPagesPerCopy) {
  testing::testApplication();
  const auto pdf = invoiceOf(testing::documentSale(testing::manyLines(200)), testing::documentShop());
  const int pages = testing::pdfInfo(pdf).pages;
  // At least three pages for each copy gives a first, a middle and a last page to check. The even
  // total fits two copies of equal length.
  ASSERT_GE(pages, 6);
  ASSERT_EQ(pages % 2, 0);
  std::map<std::string, std::vector<int>> positions;
  std::map<std::string, std::vector<int>> totalsPages;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = testing::pdfText(pdf, page);
    // Sorts the page by its mark; a page without exactly one original mark is counted to the copy.
    const std::string copy = testing::occurrences(text, "ต้นฉบับ") == 1 ? "original" : "copy";
    EXPECT_EQ(testing::occurrences(text, "ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า"), 1) << "page " << page;
    EXPECT_EQ(testing::occurrences(text, "ราคา/หน่วย"), 1) << "table header on page " << page;
    // The buyer's block belongs to the first page of each copy. With 6 pages these are 1 and 6 / 2
    // + 1 = 4.
    EXPECT_EQ(testing::occurrences(text, "ลูกค้า / ผู้ซื้อ"), page == 1 || page == pages / 2 + 1 ? 1 : 0) << page;
    // Pages are read in order and rows are appended, so the list keeps the printed order across
    // page breaks.
    for (const int p : positionsOnPage(text)) positions[copy].push_back(p);
    if (testing::occurrences(text, "ยอดรวมทั้งสิ้น") > 0) totalsPages[copy].push_back(page);
  }
  for (const std::string copy : {"original", "copy"}) {
    std::vector<int> expected(200);
    // Comparing with 1 to 200 in order catches a row that is lost, repeated or moved at a page
    // break.
    for (int i = 0; i < 200; ++i) expected[i] = i + 1;
    EXPECT_EQ(positions[copy], expected) << copy;
  }
  // The originals fill the first half, so with 6 pages the totals are expected on page 3 and page
  // 6 and on no other.
  EXPECT_EQ(totalsPages["original"], std::vector<int>{pages / 2});
  EXPECT_EQ(totalsPages["copy"], std::vector<int>{pages});
}

TEST(TaxInvoicePdfTest, ASaleThatFitsKeepsOnePagePerCopy) {
  testing::testApplication();
  EXPECT_EQ(testing::pdfInfo(invoiceOf(testing::documentSale(testing::manyLines(12)), testing::documentShop())).pages,
            2);
  // A sale without lines still gives a page for each copy.
  EXPECT_EQ(testing::pdfInfo(invoiceOf(testing::documentSale({}), testing::documentShop())).pages, 2);
}

TEST(TaxInvoicePdfTest, BuildsOnAWorkerAndMatchesTheGoldenPage) {
  testing::testApplication();
  // The test turns this loop itself, so the result of the background build arrives only while
  // advanceUntilDone is running.
  ManualScheduler loop;
  ShopSettings shop = testing::documentShop();
  shop.logoBytes = pngLogo();
  const Sale sale = testing::documentSale({testing::documentLine("น้ำดื่มตราช้าง ขนาด 600 มล.", 12, 7),
                                           testing::documentLine("ข้าวหอมมะลิ 5 กก.", 1.5, 189.5, 4.25),
                                           testing::documentLine("ไข่ไก่ เบอร์ 2 (แผง 30 ฟอง)", 2, 115)});
  // Here the arguments are in the order of the class itself: address, name, tax id, fallback logo,
  // sale, shop.
  auto built = TaxInvoicePdf::build(loop, "สาขา 00002\n55/5 หมู่ 3 ตำบลบางพูด อำเภอปากเกร็ด นนทบุรี 11120",
                                    "บริษัท ตัวอย่างการค้า จำกัด", "0125558000111", std::nullopt, sale, shop);
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  // A failed build is also done, so the error is ruled out before the value is taken.
  ASSERT_FALSE(built.hasError());
  const auto pdf = built.get();
  // The file is named after the same number that is printed on the invoice.
  EXPECT_EQ(TaxInvoicePdf::fileName(sale), "tax-invoice-251216010042.pdf");
  // The stored picture is compared with a page rendered at this setting, so changing the 60 means
  // making the picture again. The larger rendering below is only saved for people to look at.
  const QImage page = testing::pdfPage(pdf, 1, 60);
  ASSERT_FALSE(page.isNull());
  testing::saveReviewShot(testing::pdfPage(pdf, 1, 150), "tax_invoice_page1.png");
  testing::saveReviewPdf(pdf, "tax_invoice.pdf");
  // A small difference is let through; the page does not have to match pixel for pixel.
  EXPECT_LT(testing::goldenDifference(page, "tests/services/print/golden_tax_invoice.png"), 0.002);
}

}  // namespace
}  // namespace tamberlo
