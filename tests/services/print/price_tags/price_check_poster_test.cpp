/*
 * Builds the poster that sends shoppers to a shop's price check page and inspects the PDF for page
 * size, fonts, texts and QR code. One test goes through build(), which needs the loop advanced
 * until its future is done; the other calls render(), which returns the bytes directly. Texts are
 * read from the PDF itself, and the QR code from a rasterised page.
 */
#include "services/print/price_tags/price_check_poster.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/qr_reader.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

TEST(PriceCheckPosterTest, OneA5PageWithTheTextsAndAReadableQr) {
  testing::testApplication();
  ManualScheduler loop;
  const std::string url = "https://tamberlo.app/0812345678";
  auto built = PriceCheckPoster::build(loop, "ร้านสมใจการค้า", url);
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  ASSERT_FALSE(built.hasError());
  const auto pdf = built.get();
  const auto info = testing::pdfInfo(pdf);
  EXPECT_EQ(info.pages, 1);
  // A5 is 148 × 210 mm, and 148 × 72 / 25.4 = 419.53 points. The slack leaves room for a size
  // written in whole points.
  EXPECT_NEAR(info.pageSize.width(), 419.53, 0.6);
  EXPECT_NEAR(info.pageSize.height(), 595.28, 0.6);
  for (const auto& font : testing::pdfFonts(pdf)) EXPECT_TRUE(font.starts_with("NotoSans")) << font;
  const std::string text = testing::pdfText(pdf);
  // The first step is matched by its beginning and its end. Its end is joined to the second step
  // by a line break, which also fixes their order.
  for (const std::string& wanted :
       std::vector<std::string>{"ร้านสมใจการค้า", "สแกนเพื่อเช็กราคาสินค้า", "1. สแกน QR นี้เพื่อเ",
                                "หน้าเช็กราคา\n2. สแกนบาร์โค้ดบนสินค้า", "2. สแกนบาร์โค้ดบนสินค้า", url}) {
    EXPECT_EQ(testing::occurrences(text, wanted), 1) << wanted << "\n" << text;
  }
  const QImage page = testing::pdfPage(pdf, 1, 150);
  testing::saveReviewShot(page, "price_check_poster.png");
  // Comparing the whole list requires exactly one code on the page, holding the link unchanged.
  EXPECT_EQ(testing::readQrCodes(page), std::vector<std::string>{url});
}

TEST(PriceCheckPosterTest, LongNameIsCutAfterTwoLinesAndALongLinkWraps) {
  testing::testApplication();
  std::string name;
  // The numbered pieces show where the name was cut: piece 0 must be there and piece 11 must not.
  // Piece 10 does not count as piece 0, because a 1 follows the word there.
  for (int i = 0; i < 12; ++i) name += "ร้านค้าปลีกและส่ง" + std::to_string(i) + " ";
  const std::string url =
      "https://tamberlo.app/price-check/store_" + std::string(160, 'x') + "?key=" + std::string(40, 'k');
  const auto pdf = PriceCheckPoster::render(name, url);
  EXPECT_EQ(testing::pdfInfo(pdf).pages, 1);
  const std::string text = testing::pdfText(pdf);
  EXPECT_EQ(testing::occurrences(text, "ร้านค้าปลีกและส่ง0"), 1);
  EXPECT_EQ(testing::occurrences(text, "ร้านค้าปลีกและส่ง11"), 0) << "cut after the second line";
  EXPECT_EQ(testing::occurrences(text, url), 1) << "every character of the link, wrapped";
  testing::saveReviewShot(testing::pdfPage(pdf, 1, 100), "price_check_poster_long.png");
}

}  // namespace
}  // namespace tamberlo
