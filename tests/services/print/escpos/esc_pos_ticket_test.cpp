/*
 * Builds tickets for 58 and 80 mm paper and checks the ESC/POS bytes they produce. Most tests
 * append one thing to a ticket, split its bytes back into raster bands with bandsOf, and read
 * single dots to find where the ink landed. The expected positions come from the paper width, the
 * margins and the limits worked out beside each test. Text tests start the Qt application first,
 * then compare baselines, widths and fonts instead of whole pictures, so they don't hang on the
 * exact shape of a glyph.
 */
#include "services/print/escpos/esc_pos_ticket.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <set>

#include "core/shell_errors.hpp"
#include "services/print/slips/slip_text.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One raster image as sent: rowBytes bytes per row, eight dots to a byte, the highest bit
// leftmost. Dot (9, y) is therefore bit 0x40 of the row's second byte. Callers keep x below
// rowBytes * 8 and y below rows, since dot() indexes the data directly.
struct Band {
  int rowBytes = 0;
  int rows = 0;
  Bytes data;
  bool dot(int x, int y) const { return data[y * rowBytes + x / 8] & (0x80 >> (x % 8)); }
};

// The GS v 0 bands of a job, after the bytes it starts with.
std::vector<Band> bandsOf(const Bytes& bytes, size_t from) {
  std::vector<Band> bands;
  size_t at = from;
  // Stops at the first command that is not a raster, so a feed or cut ends the list and later
  // bands are not seen.
  while (at + 8 <= bytes.size() && bytes[at] == 29 && bytes[at + 1] == 118) {
    Band band;
    // Both sizes are sent low byte first: 72, 0 means 72 bytes, or 576 dots, across.
    band.rowBytes = bytes[at + 4] + 256 * bytes[at + 5];
    band.rows = bytes[at + 6] + 256 * bytes[at + 7];
    const size_t size = static_cast<size_t>(band.rowBytes) * band.rows;
    // Relies on the job holding the band's full payload after its 8-byte header.
    band.data.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
    bands.push_back(band);
    at += 8 + size;
  }
  return bands;
}

// Encodes in memory, because logoImage takes the bytes of a picture file and not a QImage.
Bytes png(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

QImage solid(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::black);
  return image;
}

// Dots across the paper; divided by 8 they give bands of 48 and 72 bytes per row.
constexpr int k58 = 384;
constexpr int k80 = 576;

TEST(EscPosTicketTest, JobOfBeginAndCutIsElevenBytes) {
  EscPosTicket ticket(k58, 1.0);
  ticket.beginJob();
  ticket.cut(true);
  // Seven bytes begin the job (reset, align left, default line spacing) and four feed and cut.
  EXPECT_EQ(ticket.toBytes(), (Bytes{27, 64, 27, 97, 0, 27, 50, 29, 86, 66, 0}));
  EscPosTicket feedOnly(k58, 1.0);
  feedOnly.feed();
  feedOnly.feed(0);
  feedOnly.cut(false);
  // feed() counts as one line, feed(0) adds nothing, and cut(false) ends with a short paper feed
  // of 12 instead of a cut.
  EXPECT_EQ(feedOnly.toBytes(), (Bytes{27, 100, 1, 27, 74, 12}));
}

struct MeasureCase {
  int width;
  double scale;
  int contentWidth, qrDots;
  double title, body, total;
};

TEST(EscPosTicketTest, MeasuresAndScaledSizes) {
  // Fonts follow the scale, the content width and QR size do not: at 1.35 the 80 mm title goes
  // from 30 to 40.5 while the width stays 560.
  const MeasureCase cases[] = {
      {k58, 1.0, 372, 320, 26, 20, 24},
      {k80, 1.0, 560, 384, 30, 22, 28},
      {k80, 1.35, 560, 384, 40.5, 29.7, 37.8},
      {k58, 0.85, 372, 320, 22.1, 17, 20.4},
  };
  for (const auto& c : cases) {
    EscPosTicket ticket(c.width, c.scale);
    EXPECT_EQ(ticket.contentWidth(), c.contentWidth);
    EXPECT_EQ(ticket.paymentQrDots(), c.qrDots);
    EXPECT_DOUBLE_EQ(ticket.titleFont(), c.title);
    EXPECT_DOUBLE_EQ(ticket.bodyFont(), c.body);
    EXPECT_DOUBLE_EQ(ticket.totalFont(), c.total);
  }
  // Plain products would be 56.7, 8.5 and 60. The answers 42, 10 and 32 show that scaling is held
  // within limits at both ends.
  EXPECT_DOUBLE_EQ(EscPosTicket(k58, 1.35).scaled(42), 42);
  EXPECT_DOUBLE_EQ(EscPosTicket(k58, 0.85).scaled(10), 10);
  EXPECT_DOUBLE_EQ(EscPosTicket(k58, 3.0).scaled(20), 32);
}

TEST(EscPosTicketTest, SeparatorIsA26RowBandWithATwoDotRule) {
  // The rule spans the content width between equal margins: (384 - 372) / 2 = 6, so dots 6 to 377;
  // on wide paper (576 - 560) / 2 = 8, so dots 8 to 567.
  for (const auto& [width, first, last] : {std::tuple{k58, 6, 377}, std::tuple{k80, 8, 567}}) {
    EscPosTicket ticket(width, 1.0);
    ticket.separator();
    const auto bands = bandsOf(ticket.toBytes(), 0);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].rows, 26);
    EXPECT_EQ(bands[0].rowBytes, width / 8);
    for (int y = 0; y < 26; ++y) {
      const bool rule = y == 12 || y == 13;
      EXPECT_EQ(bands[0].dot(first, y), rule) << y;
      EXPECT_EQ(bands[0].dot(last, y), rule) << y;
      EXPECT_FALSE(bands[0].dot(first - 1, y));
      EXPECT_FALSE(bands[0].dot(last + 1, y));
    }
  }
}

// A band holds at most 255 rows here, so 300 rows split into 255 and 45. Three marked pixels check
// the split, the bit order and the ink threshold.
TEST(EscPosTicketTest, TallImageGoesAs255And45RowsWithTheLeftmostDotHighest) {
  EscPosTicket ticket(k80, 1.0);
  QImage image(k80, 300, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(9, 299, qRgb(100, 100, 100));   // luma 100: ink
  image.setPixel(20, 150, qRgb(200, 200, 200));  // luma 200: paper
  ticket.appendRaster(image);
  const Bytes& bytes = ticket.toBytes();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{29, 118, 48, 0, 72, 0, 255, 0}));
  const auto bands = bandsOf(bytes, 0);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[1].rows, 45);
  EXPECT_EQ(bands[0].data[0], 0x80);
  // Pixel (9, 299) lands in row 299 - 255 = 44 of the second band, in byte 9 / 8 = 1, at bit 0x80
  // >> 1 = 0x40.
  EXPECT_EQ(bands[1].data[44 * 72 + 1], 0x40);
  EXPECT_FALSE(bands[0].dot(20, 150));
}

TEST(EscPosTicketTest, RasterIsTrimmedToItsInkAndPaddedOrCutToThePaper) {
  EscPosTicket ticket(k58, 1.0);
  QImage narrow(100, 40, QImage::Format_ARGB32);
  narrow.fill(Qt::white);
  for (int x = 0; x < 100; ++x) narrow.setPixel(x, 20, qRgb(0, 0, 0));
  ticket.appendRaster(narrow);  // rows 16..24 stay
  ticket.appendRaster(solid(500, 3), 0, true);
  QImage blank(k58, 30, QImage::Format_ARGB32);
  blank.fill(Qt::white);
  ticket.appendRaster(blank);
  const auto bands = bandsOf(ticket.toBytes(), 0);
  ASSERT_EQ(bands.size(), 3u);
  // Four white rows stay on either side of the inked row 20, which makes 9 rows and puts the ink
  // at row 4.
  EXPECT_EQ(bands[0].rows, 9);
  EXPECT_TRUE(bands[0].dot(99, 4));
  // The picture is 100 dots wide; the rest of the row is white padding up to the paper's edge.
  EXPECT_FALSE(bands[0].dot(100, 4));
  EXPECT_TRUE(bands[1].dot(383, 0));
  // A picture without ink shrinks to a single row and is not dropped.
  EXPECT_EQ(bands[2].rows, 1);
}

// Expected ink comes from centring on 384 dots: a picture 100 wide starts at (384 - 100) / 2 = 142
// and ends at 241; one reduced to 56 wide covers 164 to 219.
struct LogoCase {
  const char* name;
  QSize picture;
  std::optional<int> maxWidth;
  int rows;
  int firstInk, lastInk;
};

TEST(EscPosTicketTest, LogoKeepsSmallPicturesAndFitsLargeOnesCentred) {
  const LogoCase cases[] = {
      {"within limits", {100, 40}, std::nullopt, 40, 142, 241},
      {"large", {1000, 1000}, std::nullopt, 56, 164, 219},
      {"width limit above the paper", {1000, 100}, 768, 38, 0, 383},  // 77 rows unheld
  };
  for (const auto& c : cases) {
    EscPosTicket ticket(k58, 1.0);
    // The generous height goes along with the width limit so that width alone decides the size:
    // 1000 x 100 at 384 wide is 38 rows.
    const std::optional<int> maxHeight = c.maxWidth ? std::optional<int>(4096) : std::nullopt;
    ticket.logoImage(png(solid(c.picture.width(), c.picture.height())), c.maxWidth, maxHeight);
    const auto bands = bandsOf(ticket.toBytes(), 0);
    ASSERT_EQ(bands.size(), 1u) << c.name;
    EXPECT_EQ(bands[0].rows, c.rows) << c.name;
    const int y = c.rows / 2;
    EXPECT_TRUE(bands[0].dot(c.firstInk, y)) << c.name;
    EXPECT_TRUE(bands[0].dot(c.lastInk, y)) << c.name;
    if (c.firstInk > 0) EXPECT_FALSE(bands[0].dot(c.firstInk - 1, y)) << c.name;
    if (c.lastInk < 383) EXPECT_FALSE(bands[0].dot(c.lastInk + 1, y)) << c.name;
  }
  EscPosTicket ticket(k58, 1.0);
  // Neither empty bytes nor bytes that are no picture raise an error; the ticket stays as it was.
  ticket.logoImage({});
  ticket.logoImage({1, 2, 3});
  EXPECT_TRUE(ticket.toBytes().empty());
}

// 20 bytes at level M need version 2: 25 modules, 320 / 33 = 9 dots each.
TEST(EscPosTicketTest, QrFromTextHasFourModulesOfQuietZone) {
  EscPosTicket ticket(k58, 1.0);
  ticket.paymentQrPayload("ABCDEFGHIJKLMNOPQRST");
  const auto bands = bandsOf(ticket.toBytes(), 0);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].rows, 255);
  // The code is 33 * 9 = 297 dots high with its quiet zone, sent as 255 + 42 rows.
  EXPECT_EQ(bands[1].rows, 42);
  const int x0 = (384 - 33 * 9 + 1) / 2;  // 43.5 rounds to 44
  EXPECT_EQ(x0, 44);
  // The finder pattern's corner module sits after 4 quiet modules.
  EXPECT_TRUE(bands[0].dot(x0 + 36, 36));
  // The ninth and last dot of the same module, which shows that modules are 9 dots wide.
  EXPECT_TRUE(bands[0].dot(x0 + 36 + 8, 36 + 8));
  EXPECT_FALSE(bands[0].dot(x0 + 35, 36));
  EXPECT_FALSE(bands[0].dot(x0 + 36, 35));
  // 3000 bytes are more than the largest QR symbol can hold at level M, so the call throws.
  EXPECT_THROW(ticket.paymentQrPayload(std::string(3000, 'x')), InvalidArgumentError);
}

TEST(EscPosTicketTextTest, BlankTextAppendsNothingAndAnEmptyPairOneWhiteRow) {
  // Qt needs an application object before it can lay out text; the raster tests above do without
  // one.
  testing::testApplication();
  EscPosTicket ticket(k58, 1.0);
  ticket.textLine("   ", 20);
  ticket.twoColumnText(" ", "\n ", 600, 600, 16);
  EXPECT_TRUE(ticket.toBytes().empty());
  ticket.pairLine("", "", 20);
  const auto bands = bandsOf(ticket.toBytes(), 0);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].rows, 1);
  // 48 zero bytes are one white row of 384 dots.
  EXPECT_EQ(bands[0].data, Bytes(48, 0));
}

// Thai in the Thai face, digits and Latin in the Latin one; nothing else.
TEST(EscPosTicketTextTest, TextResolvesToTheTwoShippedFacesOnly) {
  testing::testApplication();
  const QString text = QString::fromUtf8("ผู้ใช้ ญี่ปุ่น ฤๅษี 1,250.50 บาท · CPN-7K2Q — x ×");
  QTextLayout layout(text, slipFont(40.5, 700));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::set<QString> families;
  // A glyph run has one font, so a character that fell back to a system font would add a third
  // name to the set.
  for (const QGlyphRun& run : layout.glyphRuns()) families.insert(run.rawFont().familyName());
  EXPECT_EQ(families, (std::set<QString>{kSlipThaiFamily, kSlipLatinFamily}));
  EXPECT_DOUBLE_EQ(slipFont(40.5, 500).pointSizeF(), 40.5);
}

// The rows with ink between two dots of a band, as runs [top, bottom].
std::vector<std::pair<int, int>> inkRuns(const Band& band, int fromX, int toX) {
  // Ink in rows 4, 5 and 9 gives [4, 5] and [9, 9]. The column toX is not included. A run is
  // pushed on its first inked row, so back() always has an entry to extend.
  std::vector<std::pair<int, int>> runs;
  bool inRun = false;
  for (int y = 0; y < band.rows; ++y) {
    bool ink = false;
    for (int x = fromX; x < toX && !ink; ++x) ink = band.dot(x, y);
    if (ink && !inRun) runs.push_back({y, y});
    if (ink) runs.back().second = y;
    inRun = ink;
  }
  return runs;
}

// Two columns whose first lines carry different marks: every line sits on
// the same strut, 1.15 × size below the one before, the mark kept whole.
TEST(EscPosTicketTextTest, LinesSitOnAForcedStrutWhateverTheirMarks) {
  testing::testApplication();
  EscPosTicket ticket(k80, 1.0);
  ticket.twoColumnText("กก\nกก", "ก๋ก\nกก", 500, 500, 40);
  const auto bands = bandsOf(ticket.toBytes(), 0);
  ASSERT_EQ(bands.size(), 1u);
  // Left margin, first column, gap: equal shares of the 560 dots less the gap are (560 - 8) / 2 =
  // 276 each.
  const int secondColumn = 8 + 276 + 8;
  const auto left = inkRuns(bands[0], 8, 8 + 60);
  const auto right = inkRuns(bands[0], secondColumn, secondColumn + 60);
  ASSERT_EQ(left.size(), 2u);
  // A tone mark may stand clear of its letter and form a run of its own, so the right column is
  // counted from the end.
  ASSERT_GE(right.size(), 2u);
  // Line pitch: 40 * 1.15 = 46.
  EXPECT_EQ(left[1].second - left[0].second, 46);
  EXPECT_EQ(left[0].second, right[right.size() - 2].second) << "first baselines level";
  EXPECT_EQ(left[1].second, right.back().second) << "second baselines level";
  EXPECT_LT(right.front().first, left.front().first) << "the tone mark above, not cut";
  EXPECT_EQ(right.front().first, 4) << "the pad above the mark: nothing was cut";
}

TEST(EscPosTicketTextTest, FractionalSizesDrawBetweenTheirNeighbours) {
  testing::testApplication();
  auto width = [](double size) { return StrutText("ราคารวมทั้งสิ้น", size, 500, 1.1, std::nullopt, 1).width(); };
  EXPECT_LT(width(40), width(40.5));
  EXPECT_LT(width(40.5), width(41));
  const StrutText wrapped("คูปองส่วนลดครั้งหน้า ใช้ได้กับสินค้าทุกชนิดในร้าน ยกเว้นบริการ", 20, 500, 1.1, 200, 8);
  EXPECT_GT(wrapped.lineCount(), 1);
  // Height comes from the line count and the strut, 20 * 1.1 = 22 per line, not from the glyphs'
  // own extents.
  EXPECT_DOUBLE_EQ(wrapped.height(), wrapped.lineCount() * 22.0);
  EXPECT_DOUBLE_EQ(wrapped.width(), 200);
  // The text needs more than two lines at this width, so the line limit is what ends it.
  const StrutText limited("คูปองส่วนลดครั้งหน้า ใช้ได้กับสินค้าทุกชนิดในร้าน ยกเว้นบริการ", 20, 500, 1.1, 100, 2);
  EXPECT_EQ(limited.lineCount(), 2);
}

TEST(EscPosTicketTextTest, AlignmentPlacesTheLineWithinTheContentWidth) {
  testing::testApplication();
  for (const auto& [align, from, to] : {std::tuple{SlipAlign::left, 6, 12}, std::tuple{SlipAlign::centre, 150, 200},
                                        std::tuple{SlipAlign::right, 300, 350}}) {
    EscPosTicket ticket(k58, 1.0);
    ticket.textLine("TOTAL", 20, align);
    const auto bands = bandsOf(ticket.toBytes(), 0);
    ASSERT_EQ(bands.size(), 1u);
    int first = -1, last = -1;
    // Columns are the outer loop, so the first inked dot found is the leftmost and the last one
    // the rightmost.
    for (int x = 0; x < k58; ++x) {
      for (int y = 0; y < bands[0].rows; ++y) {
        if (!bands[0].dot(x, y)) continue;
        if (first < 0) first = x;
        last = x;
      }
    }
    EXPECT_GE(first, from) << int(align);
    EXPECT_LE(first, to) << int(align);
    // The content ends at dot 6 + 372 - 1 = 377; a few dots are allowed for the blank edge of the
    // last glyph.
    if (align == SlipAlign::right) {
      EXPECT_GE(last, 370);
      EXPECT_LE(last, 377);
    }
  }
}

}  // namespace
}  // namespace tamberlo
