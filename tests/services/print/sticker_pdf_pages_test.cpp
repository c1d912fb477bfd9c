/*
 * Draws small label PDFs, rasterises them one page at a time through PdfPageSequence and
 * QtPdfPageSource, and checks the size and ink of every page. Each test runs a ManualScheduler
 * until the awaited future is done and only then reads its value or error. Bytes that are no PDF
 * and a cancelled sequence cover the two early ends. The last test sends the rasters through the
 * command encoder and the stream decoder, so a change in either that moves, loses or flips a dot
 * shows up as unequal bytes.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/pdf/pdf_page_sequence.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"
#include "tests/services/print/label_pdf.hpp"
#include "tests/services/print/sticker_stream_decoder.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// Counts the set bits of whole bytes, a set bit being ink. Padding bits would be counted too, but
// a 400-dot row fills exactly 50 bytes and has none.
long long inkDots(const StickerRaster& raster) {
  long long dots = 0;
  for (const std::uint8_t b : raster.bytes()) dots += __builtin_popcount(b);
  return dots;
}

TEST(StickerPdfPagesTest, PagesRenderOneAtATimeAtTheLabelSize) {
  testing::testApplication();
  ManualScheduler loop;
  const auto pages = testing::renderedLabelPages(loop, testing::labelPdf(3), 203);
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) {
    // 142 × 85 pt at 203 / 72.
    EXPECT_EQ(page.width(), 400);
    EXPECT_EQ(page.height(), 240);
    // Text, bars and the dark grey strip print; the transparent page is paper.
    EXPECT_GT(inkDots(page), 2000);
    // Half of the 96,000 dots. A page whose transparent background turned to ink would go over
    // this limit.
    EXPECT_LT(inkDots(page), 400 * 240 / 2);
    EXPECT_FALSE(page.ink(399, 0)) << "the untouched corner is paper";
  }
  EXPECT_NE(pages[0].bytes(), pages[1].bytes()) << "each page its own picture";
  // The pale strip (200 grey) is paper, the dark one (128 grey) ink.
  const int stripY = static_cast<int>(27 * 203 / 25.4);
  // Millimetres become dots by 203 / 25.4 with the fraction cut off: 27 mm is row 215, 5 mm is
  // column 39 and 18 mm is column 143.
  EXPECT_TRUE(pages[0].ink(static_cast<int>(5 * 203 / 25.4), stripY));
  EXPECT_FALSE(pages[0].ink(static_cast<int>(18 * 203 / 25.4), stripY));
  EXPECT_EQ(testing::renderedLabelPages(loop, testing::labelPdf(1), 600)[0].width(), 1183) << "142 pt at 600 / 72";
}

TEST(StickerPdfPagesTest, BytesThatAreNoPdfFailTheFirstPage) {
  ManualScheduler loop;
  // Building the sequence does not fail; the unreadable bytes only surface as the error of the
  // first next().
  PdfPageSequence<StickerRaster> pages(loop, std::make_shared<QtPdfPageSource>(), {'n', 'o', 't'}, 203,
                                       testing::rasterOfPdfPage);
  auto next = pages.next();
  ASSERT_TRUE(loop.runUntil([&] { return next.isDone(); }));
  ASSERT_TRUE(next.hasError());
  try {
    next.get();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "เปิดไฟล์ PDF ของป้ายไม่ได้");
  }
}

TEST(StickerPdfPagesTest, CancelledSequenceAnswersNoMorePages) {
  testing::testApplication();
  ManualScheduler loop;
  PdfPageSequence<StickerRaster> pages(loop, std::make_shared<QtPdfPageSource>(), testing::labelPdf(3), 203,
                                       testing::rasterOfPdfPage);
  auto first = pages.next();
  ASSERT_TRUE(loop.runUntil([&] { return first.isDone(); }));
  ASSERT_TRUE(first.get().has_value());
  // Cancelled between two pages. The next future must still finish, with an empty optional, or a
  // caller waiting for it would hang.
  pages.cancel();
  auto second = pages.next();
  ASSERT_TRUE(loop.runUntil([&] { return second.isDone(); }));
  EXPECT_FALSE(second.get().has_value());
}

// A drawn label PDF, through the rasteriser, every language and both
// inversions, reads back to the raster of its page.
TEST(StickerPdfPagesTest, LabelPdfDecodesToItsPageInEveryLanguage) {
  using L = StickerPrinterLanguage;
  testing::testApplication();
  ManualScheduler loop;
  const auto pages = testing::renderedLabelPages(loop, testing::labelPdf(2), 203);
  ASSERT_EQ(pages.size(), 2u);
  const QString shots = QDir::tempPath() + "/shots/51";
  QDir().mkpath(shots);
  for (size_t p = 0; p < pages.size(); ++p) {
    const StickerRaster label = pages[p].fitCanvas(400, 240);
    for (const L language : {L::tspl, L::zpl, L::cpcl, L::escPos}) {
      for (const bool invert : {false, true}) {
        StickerPrinterConfig config;
        config.language = language;
        config.media = language == L::escPos ? StickerMediaType::continuous : StickerMediaType::gap;
        config.invertRaster = invert;
        // The width is passed in because a TSPL bitmap states only its bytes per row: 50 bytes
        // could hold 393 to 400 dots.
        const auto decoded = testing::decodeSticker(StickerCommandEncoder::encode(label, config), language, 400);
        ASSERT_TRUE(decoded) << toName(language);
        const StickerRaster expected = invert ? testing::flippedDots(label) : label;
        EXPECT_EQ(decoded->height(), 240);
        EXPECT_EQ(decoded->bytes(), expected.bytes()) << toName(language) << (invert ? " inverted" : "");
        // The pictures are only for looking at. The result of save is ignored, so a folder that
        // cannot be written does not fail the test.
        testing::pictureOf(*decoded).save(
            QString("%1/label%2_%3%4.png").arg(shots).arg(p + 1).arg(toName(language)).arg(invert ? "_inverted" : ""));
      }
    }
  }
}

}  // namespace
}  // namespace tamberlo
