#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "services/print/stickers/sticker_raster.hpp"

namespace tamberlo {

// One label as the complete command stream of the shop's label printer
// language (TSPL, ZPL, CPCL or ESC/POS), and the rules that decide whether a
// configuration can be printed to directly. Pure and stateless.
class StickerCommandEncoder {
 public:
  // Nothing when the configuration can be printed directly; otherwise a
  // StateError whose message is shown unchanged.
  static void validate(const StickerPrinterConfig& config);
  // Validates first; StateError when the raster is wider than the head.
  static std::vector<std::uint8_t> encode(const StickerRaster& raster, const StickerPrinterConfig& config);
  // Whole bytes the print head covers at the configuration's resolution.
  static int headBytes(const StickerPrinterConfig& config);

  // ZPL keeps every picture field at or under this many data bytes.
  static constexpr int kZplChunkBytes = 99'999;
  // ESC/POS bands are at most this many rows.
  static constexpr int kEscPosBandRows = 128;
};

}  // namespace tamberlo
