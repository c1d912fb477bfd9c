/*
 * Checks two print helpers by their output. Code 128 pictures are measured for margins and read
 * back with zbar, so bars that merely look right do not pass. Credit-note amounts and dates are
 * compared as text, the dates under a changed process time zone that the test must put back.
 */
#include <gtest/gtest.h>
#include <zbar.h>

#include <QImage>
#include <cstdlib>
#include <ctime>

#include "services/print/code128_png.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"
#include "tests/support/qr_reader.hpp"

namespace tamberlo {
namespace {

std::vector<std::string> readCode128(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  // QImage pads its scan lines to four bytes, while Y800 expects packed rows, so just width()
  // bytes of each are copied.
  for (int y = 0; y < gray.height(); ++y)
    pixels.insert(pixels.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
  zbar::ImageScanner scanner;
  // Everything off, then Code 128 on: a read in another symbology cannot satisfy the test.
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_CODE128, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image frame(gray.width(), gray.height(), "Y800", pixels.data(), pixels.size());
  scanner.scan(frame);
  std::vector<std::string> texts;
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) texts.push_back(symbol->get_data());
  return texts;
}

TEST(Code128ToPngTest, BarsWithinTheMarginsAndReadable) {
  const QImage blank = testing::decodePng(code128ToPng("  ", 88, 20, 728));
  EXPECT_EQ(blank.size(), QSize(8, 8));
  EXPECT_TRUE(testing::darkPixelBox(blank).isNull());

  const QImage bars = testing::decodePng(code128ToPng(" M123 ", 88, 20, 728));
  ASSERT_EQ(bars.size(), QSize(728, 88));
  const QRect box = testing::darkPixelBox(bars);
  EXPECT_EQ(box.left(), 20);
  EXPECT_LE(box.right(), 708);
  EXPECT_GE(box.right(), 700);
  // Two clear rows above and below: rows 2 to 85 of 0 to 87.
  EXPECT_EQ(box.top(), 2);
  EXPECT_EQ(box.bottom(), 85);
  EXPECT_EQ(readCode128(bars), std::vector<std::string>{"M123"});
  // Digits pack two to a symbol character (code set C).
  EXPECT_EQ(readCode128(testing::decodePng(code128ToPng("0891112222", 52, 20, 360))),
            std::vector<std::string>{"0891112222"});
}

TEST(CreditNotePdfTest, AmountsAndShopTimeWhateverTheDeviceZone) {
  EXPECT_EQ(CreditNotePdf::amount(-150), "-1.50");
  EXPECT_EQ(CreditNotePdf::amount(250075), "2,500.75");
  EXPECT_EQ(CreditNotePdf::amount(0), "0.00");
  EXPECT_EQ(CreditNotePdf::amount(-123456789), "-1,234,567.89");

  const char* saved = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer getenv returned.
  const std::string previous = saved ? saved : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  const DateTime evening = DateTime::utc(2026, 3, 5, 17, 30);
  // 17:30 UTC is 00:30 the next day at UTC+7; the New York zone would give 12:30 on the 5th.
  EXPECT_EQ(CreditNotePdf::date(evening), "06/03/2026 00:30");
  EXPECT_EQ(CreditNotePdf::date(evening.toLocal()), "06/03/2026 00:30");
  if (saved) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace tamberlo
