/*
 * Rebuilds a raster from an encoded sticker so that tests can compare it byte for byte with the
 * one they encoded. decodeSticker chooses the reader by language. The TSPL, ZPL and CPCL readers
 * walk the stream with a StreamCursor, check the fixed text, counts and end in order, and hand the
 * rows to rasterOfRows; the ESC/POS reader samples the picture that printoutOf draws. Any mismatch
 * gives nullopt, which the calling test has to assert on.
 */
#pragma once
// Reads a label's command stream back to the dots the printer would print,
// as a StickerRaster of the given width. Each reader accepts only the exact
// layout its language is written in and fails the test otherwise.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "services/print/stickers/sticker_raster.hpp"
#include "tests/services/print/esc_pos_decoder.hpp"

namespace tamberlo::testing {

// A read position that only moves forward over bytes it does not own, so the vector must outlive
// the cursor. Failure is reported by false, nullopt or an empty vector, never by an exception.
class StreamCursor {
 public:
  explicit StreamCursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // Consumes `text` only if it comes next. On a mismatch the position stays, which lets callers
  // try alternatives one after another or treat a command as optional.
  bool take(const std::string& text) {
    if (at_ + text.size() > bytes_.size() ||
        std::string(bytes_.begin() + at_, bytes_.begin() + at_ + text.size()) != text) {
      return false;
    }
    at_ += text.size();
    return true;
  }
  // Skips to just after the next `text`.
  bool skipPast(const std::string& text) {
    // Searches a copy of everything still unread and stops at the first match. If there is none,
    // the position does not change.
    const std::string all(bytes_.begin() + at_, bytes_.end());
    const size_t found = all.find(text);
    if (found == std::string::npos) return false;
    at_ += found + text.size();
    return true;
  }
  // Reads a run of decimal digits without a sign and stops on the first other byte: at "50,240" it
  // gives 50 and leaves the comma to be taken. No digit at all gives nullopt, so a missing number
  // differs from 0.
  std::optional<long long> number() {
    size_t digits = 0;
    long long value = 0;
    while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      value = value * 10 + (bytes_[at_++] - '0');
      ++digits;
    }
    return digits ? std::optional<long long>(value) : std::nullopt;
  }
  // Gives nothing and stays put when fewer than `count` bytes are left. A count of 0 also gives an
  // empty vector, so callers that treat empty as failure reject an empty picture as well.
  std::vector<std::uint8_t> raw(size_t count) {
    if (at_ + count > bytes_.size()) return {};
    std::vector<std::uint8_t> out(bytes_.begin() + at_, bytes_.begin() + at_ + count);
    at_ += count;
    return out;
  }
  // Reads `count` bytes written as two digits each, so "0F" becomes 0 * 16 + 15 = 15. A bad digit
  // or an early end gives an empty vector, with the position left after the last good pair; the
  // caller must then give up.
  std::vector<std::uint8_t> hex(size_t count) {
    std::vector<std::uint8_t> out;
    auto digit = [](std::uint8_t c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;  // lower case is not what the encoder writes
    };
    for (size_t i = 0; i < count; ++i) {
      if (at_ + 2 > bytes_.size()) return {};
      const int high = digit(bytes_[at_]);
      const int low = digit(bytes_[at_ + 1]);
      if (high < 0 || low < 0) return {};
      out.push_back(static_cast<std::uint8_t>(high * 16 + low));
      at_ += 2;
    }
    return out;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  size_t at_ = 0;
};

// Clears the padding bits, which carry no dots.
inline StickerRaster rasterOfRows(int width, int height, std::vector<std::uint8_t> rows) {
  // Rows are padded to whole bytes: a width of 12 takes 2 bytes.
  const int perRow = (width + 7) / 8;
  if (width % 8 != 0) {
    // For a width of 12 the shift is 16 - 12 = 4, and the cast to one byte leaves 0xF0, which
    // keeps the 4 real dots of the last byte. Without this, two equal pictures could differ in
    // their unused bits.
    const auto keep = static_cast<std::uint8_t>(0xFFu << (perRow * 8 - width));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y) * perRow + perRow - 1] &= keep;
  }
  return StickerRaster(width, height, std::move(rows));
}

inline std::optional<StickerRaster> decodeTspl(const std::vector<std::uint8_t>& bytes, int width) {
  StreamCursor in(bytes);
  // The setup commands between SIZE and CLS are skipped without being checked; strict reading
  // starts at the bitmap.
  if (!in.take("SIZE ") || !in.skipPast("CLS\r\nBITMAP 0,0,")) return std::nullopt;
  const auto perRow = in.number();
  if (!perRow || !in.take(",")) return std::nullopt;
  const auto height = in.number();
  if (!height || !in.take(",0,")) return std::nullopt;
  // The dots are raw binary and may contain any byte, even a line break, so they are taken by
  // count and not searched for an end.
  std::vector<std::uint8_t> rows = in.raw(static_cast<size_t>(*perRow * *height));
  if (rows.empty() || !in.take("\r\nPRINT 1,1\r\n") || !in.atEnd() || *perRow != (width + 7) / 8) return std::nullopt;
  // In TSPL's data a clear bit prints.
  for (auto& b : rows) b = static_cast<std::uint8_t>(b ^ 0xFFu);
  // The flip above touched the padding bits too; rasterOfRows clears them.
  return rasterOfRows(width, static_cast<int>(*height), std::move(rows));
}

// Takes both width and height from the stream itself, unlike the TSPL reader, which needs the
// width from its caller.
inline std::optional<StickerRaster> decodeZpl(const std::vector<std::uint8_t>& bytes) {
  StreamCursor in(bytes);
  if (!in.take("^XA^PON^FWN^LRN^LH0,0^LS0^LT0^PW")) return std::nullopt;
  const auto width = in.number();
  if (!width || !in.take("^LL")) return std::nullopt;
  const auto height = in.number();
  // Any of the three media modes passes. The alternatives can be tried in turn because a failed
  // take consumes nothing.
  if (!height || !in.take("^MN") || !(in.take("Y") || in.take("M,0") || in.take("N"))) return std::nullopt;
  std::vector<std::uint8_t> rows;
  const long long perRow = (*width + 7) / 8;
  // The picture may be split over several fields stacked downwards. Each must start where the rows
  // read so far end: with 50 bytes per row and 5,000 bytes gathered, the next field has to be at y
  // = 100.
  while (in.take("^FO0,")) {
    const auto y = in.number();
    if (!y || *y * perRow != static_cast<long long>(rows.size()) || !in.take("^GFA,")) return std::nullopt;
    const auto total = in.number();
    // The byte count is written twice, then the bytes per row. number() returns an optional, so a
    // missing figure is unequal to the expected value and is rejected like a wrong one.
    if (!total || *total > 99'999 || !in.take(",") || in.number() != total || !in.take(",") || in.number() != perRow ||
        !in.take(",")) {
      return std::nullopt;
    }
    // `total` counts data bytes, so twice as many hex characters are read.
    const auto chunk = in.hex(static_cast<size_t>(*total));
    if (chunk.empty() || !in.take("^FS")) return std::nullopt;
    rows.insert(rows.end(), chunk.begin(), chunk.end());
  }
  // Also catches missing rows at the bottom, since the gathered bytes must fill the stated height
  // exactly.
  if (!in.take("^PQ1^XZ\r\n") || !in.atEnd() || static_cast<long long>(rows.size()) != perRow * *height) {
    return std::nullopt;
  }
  return rasterOfRows(static_cast<int>(*width), static_cast<int>(*height), std::move(rows));
}

// Reads the width from PAGE-WIDTH and checks the bytes per row against it. The rows are not
// flipped as in TSPL, because here a set bit already means ink.
inline std::optional<StickerRaster> decodeCpcl(const std::vector<std::uint8_t>& bytes) {
  StreamCursor in(bytes);
  if (!in.take("! 0 ") || !in.skipPast("\r\nPAGE-WIDTH ")) return std::nullopt;
  const auto width = in.number();
  if (!width || !in.skipPast("\r\nCG ")) return std::nullopt;
  const auto perRow = in.number();
  if (!perRow || !in.take(" ")) return std::nullopt;
  const auto height = in.number();
  if (!height || !in.take(" 0 1 ") || *perRow != (*width + 7) / 8) return std::nullopt;
  std::vector<std::uint8_t> rows = in.raw(static_cast<size_t>(*perRow * *height));
  if (rows.empty() || !in.take("\r\n")) return std::nullopt;
  // FORM may be there or not, so the result is ignored on purpose.
  in.take("FORM\r\n");
  if (!in.take("PRINT\r\n") || !in.atEnd()) return std::nullopt;
  return rasterOfRows(static_cast<int>(*width), static_cast<int>(*height), std::move(rows));
}

// Through the slip printer's own reader: the bands stacked as printed.
inline std::optional<StickerRaster> decodeEscPos(const std::vector<std::uint8_t>& bytes, int width) {
  const QImage paper = printoutOf(bytes);
  // Paper wider than the label is accepted and only its left `width` columns are read. Narrower
  // paper could not hold the label.
  if (paper.isNull() || paper.width() < width) return std::nullopt;
  const int perRow = (width + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<size_t>(perRow) * paper.height(), 0);
  for (int y = 0; y < paper.height(); ++y) {
    for (int x = 0; x < width; ++x) {
      // Anything darker than mid grey is ink. The leftmost dot is the highest bit: x = 10 sets
      // 0x80 >> 2 = 0x20 in byte 1 of its row.
      if (qGray(paper.pixel(x, y)) < 128) rows[static_cast<size_t>(y) * perRow + x / 8] |= 0x80 >> (x % 8);
    }
  }
  return StickerRaster(width, paper.height(), std::move(rows));
}

// The width matters only to TSPL and ESC/POS; ZPL and CPCL state their own. The system language
// has no reader and ends in nullopt.
inline std::optional<StickerRaster> decodeSticker(const std::vector<std::uint8_t>& bytes,
                                                  StickerPrinterLanguage language, int width) {
  switch (language) {
    case StickerPrinterLanguage::tspl:
      return decodeTspl(bytes, width);
    case StickerPrinterLanguage::zpl:
      return decodeZpl(bytes);
    case StickerPrinterLanguage::cpcl:
      return decodeCpcl(bytes);
    case StickerPrinterLanguage::escPos:
      return decodeEscPos(bytes, width);
    case StickerPrinterLanguage::system:
      break;
  }
  return std::nullopt;
}

// The raster as a picture for looking at: ink black on white paper.
inline QImage pictureOf(const StickerRaster& raster) {
  QImage image(raster.width(), raster.height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < raster.height(); ++y) {
    for (int x = 0; x < raster.width(); ++x) {
      if (raster.ink(x, y)) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  return image;
}

// Every dot inside the width flipped, as invertRaster prints it.
inline StickerRaster flippedDots(const StickerRaster& raster) {
  std::vector<std::uint8_t> rows = raster.bytes();
  // This flips the padding bits as well, and rasterOfRows clears them again, so the result
  // compares equal to a decoded inverted label.
  for (auto& b : rows) b = static_cast<std::uint8_t>(~b);
  return rasterOfRows(raster.width(), raster.height(), std::move(rows));
}

}  // namespace tamberlo::testing
