/*
 * Checks the byte streams that turn a one-bit sticker raster into TSPL, ZPL, CPCL and ESC/POS
 * commands. Configurations start from one valid 203 dpi label and are changed field by field, then
 * go to validate directly or through encode, which refuses a bad configuration before it looks at
 * the raster. Some tests compare command text at fixed offsets, others step through the binary
 * framing, and the last decodes each language back to the dots it came from. In the raster a set
 * bit is ink, and that decides how inversion and the TSPL XOR are read.
 */
#include "services/print/stickers/sticker_command_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/shell_errors.hpp"
#include "tests/services/print/sticker_stream_decoder.hpp"

namespace tamberlo {
namespace {

// The 50 × 30 mm default on gap media suits TSPL, ZPL and CPCL as it stands. ESC/POS needs
// continuous media set as well, or validation refuses it.
StickerPrinterConfig labelConfig(StickerPrinterLanguage language, StickerLabelSize size = StickerLabelSize::mm50x30) {
  StickerPrinterConfig config;
  config.labelSize = size;
  config.language = language;
  config.dpi = 203;
  config.media = StickerMediaType::gap;
  config.gapMm = 2;
  config.printWidthMm = 104;
  return config;
}

// No range check happens here, so a 10 mm width can be built and handed to validate.
StickerPrinterConfig customLabel(StickerPrinterLanguage language, double widthMm, double heightMm) {
  auto config = labelConfig(language, StickerLabelSize::custom);
  config.customWidthMm = widthMm;
  config.customHeightMm = heightMm;
  return config;
}

std::string validationOf(const StickerPrinterConfig& config) {
  try {
    StickerCommandEncoder::validate(config);
  } catch (const StateError& e) {
    return e.what();
  }
  return "ok";
}

// The end is clamped, so a short stream gives a short string and a failed comparison. The start is
// not: from must not exceed bytes.size().
std::string text(const std::vector<std::uint8_t>& bytes, size_t from, size_t count) {
  return std::string(bytes.begin() + from, bytes.begin() + std::min(bytes.size(), from + count));
}

// A pattern with ink in every row, never uniform.
StickerRaster patterned(int width, int height) {
  // Rounds up to whole bytes: 403 dots need 51 bytes a row, and 473 need 60.
  const int perRow = (width + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<size_t>(perRow) * height);
  // Adding the row number shifts the pattern from row to row. With 50 bytes a row, byte 1 is 37
  // and byte 50, the first of row 1, is (1850 + 1) & 255 = 59. Swapped or shifted rows therefore
  // show up in a comparison.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>((i * 37 + i / perRow) & 0xFF);
  return testing::rasterOfRows(width, height, std::move(rows));
}

TEST(StickerCommandEncoderTest, ValidateRulesInOrder) {
  using L = StickerPrinterLanguage;
  const std::string headMessage = "ป้ายกว้างกว่าหัวพิมพ์ — ตรวจขนาดป้ายและความกว้างหัวพิมพ์";
  const std::string gapMessage = "ระบุช่องว่าง / แถบดำมากกว่า 0 ถึง 25.4 มม.";
  struct Case {
    const char* what;
    StickerPrinterConfig config;
    std::string expected;
  };
  // The configuration is taken by value, so a change stays within its own case.
  auto with = [](StickerPrinterConfig c, auto change) {
    change(c);
    return c;
  };
  // NaN compares false with every bound, so a check written as "below 20 or above 150" would let
  // it through. The head rule has to refuse it too.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Limits are tried on both sides: a 150 mm head passes and 150.1 fails, a gap of 25.4 passes and
  // 25.5 fails. The 20 mm head needs a 20 mm label, because the default 50 mm one would be refused
  // as wider than the head. The undersized system label shows that size is checked before
  // language.
  const Case cases[] = {
      {"a 100 × 50 label on a 104 mm head", labelConfig(L::tspl, StickerLabelSize::mm100x50), "ok"},
      {"a 100 × 50 label on a 60 mm head",
       with(labelConfig(L::tspl, StickerLabelSize::mm100x50), [](auto& c) { c.printWidthMm = 60; }), headMessage},
      {"a bad custom size first, even for system", with(customLabel(L::system, 10, 30), [](auto&) {}),
       "ขนาดป้ายกำหนดเองไม่ถูกต้อง · กว้าง 20–150 มม. สูง 15–120 มม."},
      {"system language", labelConfig(L::system), "เลือกคำสั่งพิมพ์ตรงก่อน"},
      {"dpi 200", with(labelConfig(L::zpl), [](auto& c) { c.dpi = 200; }), "ความละเอียดเครื่องพิมพ์ไม่ถูกต้อง"},
      {"dpi 600", with(labelConfig(L::zpl), [](auto& c) { c.dpi = 600; }), "ok"},
      {"head 20 mm with a 20 mm label", with(customLabel(L::cpcl, 20, 30), [](auto& c) { c.printWidthMm = 20; }), "ok"},
      {"head 150 mm", with(labelConfig(L::cpcl), [](auto& c) { c.printWidthMm = 150; }), "ok"},
      {"head 19.9 mm", with(labelConfig(L::cpcl), [](auto& c) { c.printWidthMm = 19.9; }), headMessage},
      {"head 150.1 mm", with(labelConfig(L::cpcl), [](auto& c) { c.printWidthMm = 150.1; }), headMessage},
      {"head not a number", with(labelConfig(L::cpcl), [nan](auto& c) { c.printWidthMm = nan; }), headMessage},
      {"gap 0 on gap media", with(labelConfig(L::tspl), [](auto& c) { c.gapMm = 0; }), gapMessage},
      {"gap 0 on black mark",
       with(labelConfig(L::tspl),
            [](auto& c) {
              c.gapMm = 0;
              c.media = StickerMediaType::blackMark;
            }),
       gapMessage},
      {"gap 0 on a continuous roll",
       with(labelConfig(L::tspl),
            [](auto& c) {
              // A continuous roll has no gap or mark to sense, so a gap of 0 is accepted here
              // though the other two media refuse it.
              c.gapMm = 0;
              c.media = StickerMediaType::continuous;
            }),
       "ok"},
      {"gap 25.4", with(labelConfig(L::tspl), [](auto& c) { c.gapMm = 25.4; }), "ok"},
      {"gap 25.5", with(labelConfig(L::tspl), [](auto& c) { c.gapMm = 25.5; }), gapMessage},
      {"gap below 0", with(labelConfig(L::tspl), [](auto& c) { c.gapMm = -1; }), gapMessage},
      {"ESC/POS on black mark", with(labelConfig(L::escPos), [](auto& c) { c.media = StickerMediaType::blackMark; }),
       "ESC/POS ใช้กับม้วนต่อเนื่อง · ป้ายมีช่องว่างให้เลือกคำสั่งตามคู่มือเครื่อง"},
      {"ESC/POS on a continuous roll",
       with(labelConfig(L::escPos), [](auto& c) { c.media = StickerMediaType::continuous; }), "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(validationOf(c.config), c.expected) << c.what;
}

TEST(StickerCommandEncoderTest, TsplOfA50By30LabelAt203Dpi) {
  // Opaque white in all four channels gives a raster without ink.
  const StickerRaster raster = StickerRaster::fromRgba(400, 240, std::vector<std::uint8_t>(400 * 240 * 4, 255));
  const auto bytes = StickerCommandEncoder::encode(raster, labelConfig(StickerPrinterLanguage::tspl));
  // 400 dots make 50 bytes a row, and 50 × 240 rows give the 12000 data bytes counted below.
  // BITMAP states its width in bytes and its height in dots.
  const std::string head =
      "SIZE 50.0 mm,30.0 mm\r\nGAP 2.0 mm,0 mm\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSHIFT 0\r\nCLS\r\n"
      "BITMAP 0,0,50,240,0,";
  const std::string tail = "\r\nPRINT 1,1\r\n";
  // Asserted first, because the slices and iterators below would run past the end of a shorter
  // stream.
  ASSERT_EQ(bytes.size(), head.size() + 12000 + tail.size());
  EXPECT_EQ(text(bytes, 0, head.size()), head);
  EXPECT_EQ(text(bytes, head.size() + 12000, tail.size()), tail);
  // All paper: every data byte is 255 after the XOR.
  EXPECT_TRUE(std::all_of(bytes.begin() + head.size(), bytes.begin() + head.size() + 12000,
                          [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(StickerCommandEncoderTest, MediaLinesAndMillimetresOfEachLanguage) {
  using L = StickerPrinterLanguage;
  const StickerRaster raster = patterned(400, 240);
  auto config = labelConfig(L::tspl);
  config.media = StickerMediaType::blackMark;
  config.gapMm = 2.5;
  // 22 characters of SIZE, 19 of BLINE and the first 3 of DIRECTION make 44, so no other command
  // can sit between them.
  EXPECT_EQ(text(StickerCommandEncoder::encode(raster, config), 0, 44),
            "SIZE 50.0 mm,30.0 mm\r\nBLINE 2.5 mm,0 mm\r\nDIR");
  config.media = StickerMediaType::continuous;
  // Offset 22 skips the SIZE line. The configured 2.5 mm gap is ignored on a continuous roll.
  EXPECT_EQ(text(StickerCommandEncoder::encode(raster, config), 22, 9), "GAP 0,0\r\n");
  // The raster is still 400 × 240 dots, so the 62.5 mm in SIZE comes from the configuration and
  // not from the picture.
  auto custom = customLabel(L::tspl, 62.5, 40);
  EXPECT_EQ(text(StickerCommandEncoder::encode(raster, custom), 0, 22), "SIZE 62.5 mm,40.0 mm\r\n");

  config.language = L::zpl;
  // Each mode string runs on into ^FO, which proves that the picture follows the media command
  // directly.
  for (const auto& [media, mode] :
       {std::pair{StickerMediaType::gap, "^MNY^FO"}, std::pair{StickerMediaType::blackMark, "^MNM,0^FO"},
        std::pair{StickerMediaType::continuous, "^MNN^FO"}}) {
    config.media = media;
    const auto zpl = StickerCommandEncoder::encode(raster, config);
    // The counts are raster bytes, 50 × 240 = 12000, although each byte is written as two
    // hexadecimal characters.
    const std::string head =
        "^XA^PON^FWN^LRN^LH0,0^LS0^LT0^PW400^LL240" + std::string(mode) + "0,0^GFA,12000,12000,50,";
    EXPECT_EQ(text(zpl, 0, head.size()), head);
  }

  config.language = L::cpcl;
  config.media = StickerMediaType::gap;
  const auto gapped = StickerCommandEncoder::encode(raster, config);
  const std::string cpclHead =
      "! 0 203 203 240 1\r\nPAGE-WIDTH 400\r\nIN-DOTS\r\nLEFT\r\nGAP-SENSE\r\nLABEL\r\nCG 50 240 0 1 ";
  EXPECT_EQ(text(gapped, 0, cpclHead.size()), cpclHead);
  EXPECT_EQ(text(gapped, gapped.size() - 15, 15), "\r\nFORM\r\nPRINT\r\n");
  config.media = StickerMediaType::blackMark;
  // The first four CPCL lines take 19 + 16 + 9 + 6 = 50 characters, so the sensing command starts
  // at offset 50.
  EXPECT_EQ(text(StickerCommandEncoder::encode(raster, config), 50, 20), "BAR-SENSE\r\nLABEL\r\nCG");
  config.media = StickerMediaType::continuous;
  const auto roll = StickerCommandEncoder::encode(raster, config);
  // A continuous roll keeps BAR-SENSE but has JOURNAL in place of LABEL.
  EXPECT_EQ(text(roll, 50, 22), "BAR-SENSE\r\nJOURNAL\r\nCG");
  EXPECT_EQ(text(roll, roll.size() - 9, 9), "\r\nPRINT\r\n") << "no FORM on a continuous roll";
}

TEST(StickerCommandEncoderTest, InvertFlipsOnlyTheWidthAndTsplXorsEveryBit) {
  // Ten dots wide, no ink: the second byte's six low bits are padding.
  const StickerRaster raster(10, 1, {0x00, 0x00});
  auto config = customLabel(StickerPrinterLanguage::cpcl, 20, 15);
  config.invertRaster = true;
  const auto cpcl = StickerCommandEncoder::encode(raster, config);
  const std::string picture = "CG 2 1 0 1 ";
  // Points at the first data byte, just past the space that ends the CG command.
  const size_t at = std::string(cpcl.begin(), cpcl.end()).find(picture) + picture.size();
  EXPECT_EQ(cpcl[at], 0xFF);
  EXPECT_EQ(cpcl[at + 1], 0xC0) << "only the two high bits of the second byte flip";
  EXPECT_EQ(raster.bytes(), (std::vector<std::uint8_t>{0, 0})) << "the raster itself is never changed";

  config.language = StickerPrinterLanguage::tspl;
  config.invertRaster = false;
  const auto plain = StickerCommandEncoder::encode(raster, config);
  // 17 is the length of the BITMAP text searched for, so data is the first binary byte after it.
  const size_t data = std::string(plain.begin(), plain.end()).find("BITMAP 0,0,2,1,0,") + 17;
  EXPECT_EQ(plain[data], 0xFF);
  EXPECT_EQ(plain[data + 1], 0xFF) << "padding bits are XORed too";
  config.invertRaster = true;
  const auto inverted = StickerCommandEncoder::encode(raster, config);
  // Inversion turns 00 00 into FF C0, and the XOR then gives 00 3F. The six padding bits end up
  // set with or without inversion, so they stay paper in TSPL, where a clear bit prints.
  EXPECT_EQ(inverted[data], 0x00);
  EXPECT_EQ(inverted[data + 1], 0x3F) << "flipped inside the width, then all sixteen bits XORed";
}

TEST(StickerCommandEncoderTest, ZplChunksStayUnder99999Bytes) {
  // 20 × 120 mm at 600 dpi.
  auto config = customLabel(StickerPrinterLanguage::zpl, 20, 120);
  config.dpi = 600;
  config.printWidthMm = 20;
  // 20 × 600 / 25.4 is about 472.4 and 120 × 600 / 25.4 about 2834.6, both rounded up. The 20 mm
  // head also comes to 60 bytes, so the raster just fits.
  const StickerRaster raster = patterned(473, 2835);
  ASSERT_EQ(raster.bytesPerRow(), 60);
  const auto bytes = StickerCommandEncoder::encode(raster, config);
  const std::string all(bytes.begin(), bytes.end());
  // At 60 bytes a row, 1666 rows give 99960 bytes and one more would give 100020. The remaining
  // 1169 rows make 70140 and start at row 1666.
  EXPECT_NE(all.find("^FO0,0^GFA,99960,99960,60,"), std::string::npos);
  EXPECT_NE(all.find("^FO0,1666^GFA,70140,70140,60,"), std::string::npos);
  EXPECT_EQ(all.find("^FO0,", all.find("^FO0,1666") + 1), std::string::npos) << "two chunks only";
  EXPECT_EQ(all.find_first_of("abcdef"), std::string::npos) << "upper-case hexadecimal";
  // Decoding joins the chunks again, so a row lost or repeated at the seam would show.
  const auto decoded = testing::decodeZpl(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bytes(), raster.bytes());
}

TEST(StickerCommandEncoderTest, EscPosBandsOf128RowsWithNoFeedOrCut) {
  auto config = labelConfig(StickerPrinterLanguage::escPos, StickerLabelSize::mm40x30);
  config.media = StickerMediaType::continuous;
  const StickerRaster raster = patterned(320, 300);
  const auto bytes = StickerCommandEncoder::encode(raster, config);
  // ESC @ resets the printer and ESC a 0 aligns left; the bands start straight after these five
  // bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5),
            (std::vector<std::uint8_t>{27, 64, 27, 97, 0}));
  std::vector<int> bands;
  // Each band is an 8-byte GS v 0 header followed by rows × 40 data bytes, so the first moves at
  // from 5 to 5133. Extra bytes after the last band would be read as a header and fail the
  // comparison.
  for (size_t at = 5; at < bytes.size();) {
    ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + 4),
              (std::vector<std::uint8_t>{29, 118, 48, 0}));
    // Width and height are stored low byte first, and 320 dots make 40 bytes.
    EXPECT_EQ(bytes[at + 4] + 256 * bytes[at + 5], 40);
    const int rows = bytes[at + 6] + 256 * bytes[at + 7];
    bands.push_back(rows);
    at += 8 + static_cast<size_t>(rows) * 40;
    ASSERT_LE(at, bytes.size());
  }
  EXPECT_EQ(bands, (std::vector<int>{128, 128, 44})) << "and nothing after the last band";
}

TEST(StickerCommandEncoderTest, RasterWiderThanTheHeadIsRefused) {
  auto config = customLabel(StickerPrinterLanguage::tspl, 20, 30);
  config.printWidthMm = 20;  // ceil(20 × 203 / 25.4 / 8) = 20 bytes
  // 160 dots fill exactly 20 bytes, so a raster as wide as the head is accepted. One dot more
  // needs a 21st byte.
  EXPECT_NO_THROW(StickerCommandEncoder::encode(patterned(160, 8), config));
  try {
    StickerCommandEncoder::encode(patterned(161, 8), config);
    ADD_FAILURE() << "a 21-byte row went to a 20-byte head";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "ภาพกว้างกว่าหัวพิมพ์ — ลดขนาดป้ายหรือตรวจความละเอียด");
  }
  // This raster fits the head, so the exception comes from the language check.
  config.language = StickerPrinterLanguage::system;
  EXPECT_THROW(StickerCommandEncoder::encode(patterned(160, 8), config), StateError) << "validated first";
}

TEST(StickerCommandEncoderTest, EveryLanguageDecodesBackToTheRaster) {
  using L = StickerPrinterLanguage;
  // Neither side is a round number: 403 dots leave 5 padding bits in the 51st byte, and 241 rows
  // leave ESC/POS a last band of 113.
  const StickerRaster raster = patterned(403, 241);
  for (const L language : {L::tspl, L::zpl, L::cpcl, L::escPos}) {
    for (const bool invert : {false, true}) {
      auto config = labelConfig(language, StickerLabelSize::mm60x40);
      if (language == L::escPos) config.media = StickerMediaType::continuous;
      config.invertRaster = invert;
      // The width is passed in because a row of 51 bytes alone could mean anything from 401 to 408
      // dots.
      const auto decoded = testing::decodeSticker(StickerCommandEncoder::encode(raster, config), language, 403);
      ASSERT_TRUE(decoded) << toName(language);
      EXPECT_EQ(decoded->height(), 241) << toName(language);
      // With inversion on, the stream must decode to the flipped dots and not to the original
      // raster.
      EXPECT_EQ(decoded->bytes(), (invert ? testing::flippedDots(raster) : raster).bytes())
          << toName(language) << (invert ? " inverted" : "");
    }
  }
}

}  // namespace
}  // namespace tamberlo
