/*
 * Builds the bytes sent for one label in two stages. The configuration is checked and the raster's
 * row length compared with the print head, then the raster's bits are copied, optionally inverted,
 * and handed to the encoder chosen by the configured language. Each encoder appends to the same
 * output vector in stream order: setup commands, picture data with its byte and row counts, then
 * whatever ends the label in that language. The encoders do no checking of their own and rely on
 * the limits enforced beforehand, so they must stay behind the validation step.
 */
#include "services/print/stickers/sticker_command_encoder.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "core/shell_errors.hpp"
#include "services/print/slips/slip_formats.hpp"

namespace tamberlo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kCrLf = "\r\n";

void put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
// Writes decimal digits, so a raw byte value has to go through putByte instead: 27 here would
// become the two characters 2 and 7.
void put(Bytes& out, long long number) { put(out, std::to_string(number)); }
void putBytes(Bytes& out, const std::uint8_t* from, size_t count) { out.insert(out.end(), from, from + count); }
void putByte(Bytes& out, std::uint8_t value) { out.push_back(value); }

std::string mm(double value) { return plainDecimal(value); }

// Both bounds are inclusive; NaN and the infinities are refused whatever the range.
bool finiteWithin(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

// Flips every dot inside the width; the padding bits stay clear.
void invertDots(Bytes& bits, int width, int height) {
  const int perRow = (width + 7) / 8;
  const int spare = perRow * 8 - width;
  // The last byte of a row may hold padding, so it is flipped through a mask. A width of 12 gives
  // 2 bytes a row, 4 spare bits and the mask 0xF0; a width of 16 leaves none spare and the mask is
  // 0xFF.
  const auto lastMask = static_cast<std::uint8_t>(0xFFu << spare);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bits.data() + static_cast<size_t>(perRow) * y;
    for (int b = 0; b < perRow - 1; ++b) row[b] = static_cast<std::uint8_t>(~row[b]);
    row[perRow - 1] = static_cast<std::uint8_t>(row[perRow - 1] ^ lastMask);
  }
}

// The SIZE and GAP or BLINE lines are in millimetres, while BITMAP takes its width in bytes and
// its height in dots.
void encodeTspl(Bytes& out, const Bytes& bits, const StickerRaster& raster, const StickerPrinterConfig& config) {
  const auto [widthMm, heightMm] = config.pageSizeMm();
  put(out, "SIZE " + mm(widthMm) + " mm," + mm(heightMm) + " mm");
  put(out, kCrLf);
  switch (config.media) {
    case StickerMediaType::gap:
      put(out, "GAP " + mm(config.gapMm) + " mm,0 mm");
      break;
    case StickerMediaType::blackMark:
      put(out, "BLINE " + mm(config.gapMm) + " mm,0 mm");
      break;
    case StickerMediaType::continuous:
      put(out, "GAP 0,0");
      break;
  }
  put(out, kCrLf);
  // CLS empties the printer's image buffer, so it has to come before BITMAP draws into it.
  put(out, "DIRECTION 1\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSHIFT 0\r\nCLS\r\n");
  put(out, "BITMAP 0,0,");
  put(out, raster.bytesPerRow());
  put(out, ",");
  put(out, raster.height());
  put(out, ",0,");
  // In TSPL's data a clear bit prints.
  const size_t start = out.size();
  // The picture is raw binary, inverted straight into the grown output. Clear padding bits become
  // set here, which keeps them from printing at the right edge.
  out.resize(start + bits.size());
  std::transform(bits.begin(), bits.end(), out.begin() + static_cast<std::ptrdiff_t>(start),
                 [](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0xFFu); });
  put(out, kCrLf);
  put(out, "PRINT 1,1");
  put(out, kCrLf);
}

// Two uppercase digits a byte, high half first: 0xA5 becomes A then 5. The output is resized once
// and filled through a pointer, so nothing may append to it during the loop.
void putHex(Bytes& out, const std::uint8_t* from, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const size_t start = out.size();
  out.resize(start + count * 2);
  std::uint8_t* to = out.data() + start;
  for (size_t i = 0; i < count; ++i) {
    *to++ = static_cast<std::uint8_t>(kDigits[from[i] >> 4]);
    *to++ = static_cast<std::uint8_t>(kDigits[from[i] & 0x0F]);
  }
}

void encodeZpl(Bytes& out, const Bytes& bits, const StickerRaster& raster, const StickerPrinterConfig& config) {
  put(out, "^XA^PON^FWN^LRN^LH0,0^LS0^LT0^PW");
  put(out, raster.width());
  put(out, "^LL");
  put(out, raster.height());
  put(out, "^MN");
  switch (config.media) {
    case StickerMediaType::gap:
      put(out, "Y");
      break;
    case StickerMediaType::blackMark:
      put(out, "M,0");
      break;
    case StickerMediaType::continuous:
      put(out, "N");
      break;
  }
  const int perRow = raster.bytesPerRow();
  // Whole rows only, so no row is split between fields. At 100 bytes a row this is 999 rows, or
  // 99,900 bytes. The widest head validation admits, 150 mm at 600 dpi, is 443 bytes, which still
  // gives 225 rows; a result of 0 would keep the loop below from advancing.
  const int rowsPerChunk = StickerCommandEncoder::kZplChunkBytes / perRow;
  // Hex doubles the data; the extra 64 is just headroom for commands, and the vector still grows
  // if more is needed.
  out.reserve(out.size() + bits.size() * 2 + 64);
  for (int y = 0; y < raster.height(); y += rowsPerChunk) {
    const int rows = std::min(rowsPerChunk, raster.height() - y);
    // Counts picture bytes before hex encoding, so twice this many characters follow in the field.
    const long long total = static_cast<long long>(rows) * perRow;
    put(out, "^FO0,");
    // Each chunk is placed at its own first row, so the fields stack into one unbroken picture.
    put(out, y);
    put(out, "^GFA,");
    put(out, total);
    put(out, ",");
    put(out, total);
    put(out, ",");
    put(out, perRow);
    put(out, ",");
    putHex(out, bits.data() + static_cast<size_t>(y) * perRow, static_cast<size_t>(total));
    put(out, "^FS");
  }
  put(out, "^PQ1^XZ");
  put(out, kCrLf);
}

void encodeCpcl(Bytes& out, const Bytes& bits, const StickerRaster& raster, const StickerPrinterConfig& config) {
  // The resolution is given for both axes, followed by the label height in dots and a quantity of
  // 1.
  put(out, "! 0 " + std::to_string(config.dpi) + " " + std::to_string(config.dpi) + " " +
               std::to_string(raster.height()) + " 1");
  put(out, kCrLf);
  put(out, "PAGE-WIDTH ");
  put(out, raster.width());
  put(out, "\r\nIN-DOTS\r\nLEFT\r\n");
  switch (config.media) {
    case StickerMediaType::gap:
      put(out, "GAP-SENSE\r\nLABEL\r\n");
      break;
    case StickerMediaType::blackMark:
      put(out, "BAR-SENSE\r\nLABEL\r\n");
      break;
    case StickerMediaType::continuous:
      put(out, "BAR-SENSE\r\nJOURNAL\r\n");
      break;
  }
  put(out, "CG ");
  put(out, raster.bytesPerRow());
  put(out, " ");
  put(out, raster.height());
  put(out, " 0 1 ");
  // CG takes raw binary in which a set bit prints, so the raster's bits go out unchanged.
  putBytes(out, bits.data(), bits.size());
  put(out, kCrLf);
  // FORM feeds to the top of the next label, which a continuous roll does not have.
  if (config.media != StickerMediaType::continuous) put(out, "FORM\r\n");
  put(out, "PRINT\r\n");
}

void encodeEscPos(Bytes& out, const Bytes& bits, const StickerRaster& raster) {
  // ESC @ resets the printer and ESC a 0 aligns left, so settings from an earlier job do not shift
  // the picture.
  for (const std::uint8_t b : {27, 64, 27, 97, 0}) putByte(out, b);
  const int perRow = raster.bytesPerRow();
  out.reserve(out.size() + bits.size() + 8 * (raster.height() / StickerCommandEncoder::kEscPosBandRows + 1));
  for (int y = 0; y < raster.height(); y += StickerCommandEncoder::kEscPosBandRows) {
    // The last band takes what is left: 300 rows go out as 128, 128 and 44.
    const int rows = std::min(StickerCommandEncoder::kEscPosBandRows, raster.height() - y);
    for (const std::uint8_t b : {29, 118, 48, 0}) putByte(out, b);
    // GS v 0 takes both sizes low byte first, the width in bytes and the height in dots: 300 would
    // be sent as 44, 1.
    putByte(out, static_cast<std::uint8_t>(perRow % 256));
    putByte(out, static_cast<std::uint8_t>(perRow / 256));
    putByte(out, static_cast<std::uint8_t>(rows % 256));
    putByte(out, static_cast<std::uint8_t>(rows / 256));
    putBytes(out, bits.data() + static_cast<size_t>(y) * perRow, static_cast<size_t>(rows) * perRow);
  }
}

}  // namespace

// The first broken rule decides the message, so the order of the checks matters to what the user
// reads.
void StickerCommandEncoder::validate(const StickerPrinterConfig& config) {
  try {
    config.validateLabelSize();
  } catch (const std::logic_error& e) {
    throw StateError(e.what());
  }
  if (config.language == StickerPrinterLanguage::system) throw StateError("เลือกคำสั่งพิมพ์ตรงก่อน");
  if (config.dpi != 203 && config.dpi != 300 && config.dpi != 600) {
    throw StateError("ความละเอียดเครื่องพิมพ์ไม่ถูกต้อง");
  }
  if (!finiteWithin(config.printWidthMm, 20, 150) || config.widthMm() > config.printWidthMm) {
    throw StateError("ป้ายกว้างกว่าหัวพิมพ์ — ตรวจขนาดป้ายและความกว้างหัวพิมพ์");
  }
  // A gap of 0 passes only for continuous media, since the other two need a distance for the
  // printer to sense.
  if (!finiteWithin(config.gapMm, 0, 25.4) || (config.gapMm == 0 && config.media != StickerMediaType::continuous)) {
    throw StateError("ระบุช่องว่าง / แถบดำมากกว่า 0 ถึง 25.4 มม.");
  }
  if (config.language == StickerPrinterLanguage::escPos && config.media != StickerMediaType::continuous) {
    throw StateError("ESC/POS ใช้กับม้วนต่อเนื่อง · ป้ายมีช่องว่างให้เลือกคำสั่งตามคู่มือเครื่อง");
  }
}

int StickerCommandEncoder::headBytes(const StickerPrinterConfig& config) {
  // A partly covered byte counts as whole: 72 mm at 203 dpi is about 575.4 dots or 71.9 bytes,
  // giving 72.
  return static_cast<int>(std::ceil(config.printWidthMm * config.dpi / 25.4 / 8));
}

std::vector<std::uint8_t> StickerCommandEncoder::encode(const StickerRaster& raster,
                                                        const StickerPrinterConfig& config) {
  validate(config);
  if (raster.bytesPerRow() > headBytes(config)) {
    throw StateError("ภาพกว้างกว่าหัวพิมพ์ — ลดขนาดป้ายหรือตรวจความละเอียด");
  }
  // A copy, because the raster's buffer is const and may be shared with other rasters.
  Bytes bits = raster.bytes();
  if (config.invertRaster) invertDots(bits, raster.width(), raster.height());
  Bytes out;
  switch (config.language) {
    case StickerPrinterLanguage::tspl:
      encodeTspl(out, bits, raster, config);
      break;
    case StickerPrinterLanguage::zpl:
      encodeZpl(out, bits, raster, config);
      break;
    case StickerPrinterLanguage::cpcl:
      encodeCpcl(out, bits, raster, config);
      break;
    case StickerPrinterLanguage::escPos:
      encodeEscPos(out, bits, raster);
      break;
    // Already refused by validate; the case is here to complete the switch.
    case StickerPrinterLanguage::system:
      break;
  }
  return out;
}

}  // namespace tamberlo
