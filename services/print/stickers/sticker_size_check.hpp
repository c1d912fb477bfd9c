#pragma once

#include <string>

#include "domain/models/devices/sticker_printer_config.hpp"

namespace tamberlo {

// The one-line verdict on the label printer configuration shown before
// anything is printed; a run starts only when it is ok.
struct StickerSizeCheck {
  bool ok = false;
  std::string message;
  bool operator==(const StickerSizeCheck&) const = default;

  // Never throws: a failing rule becomes ok false with its message.
  static StickerSizeCheck evaluate(const StickerPrinterConfig& config);
};

}  // namespace tamberlo
