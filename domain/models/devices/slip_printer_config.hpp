/*
 * Declares the receipt printer's settings as a plain value with an embedded device. Changes are
 * made by filling a Patch and calling copyWith, which returns a new config.
 */
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/models/devices/printer_device_config.hpp"

namespace tamberlo {

enum class SlipPaperSize { mm58, mm80 };
enum class SlipFontScale { small, normal, large, xlarge };

const char* toName(SlipPaperSize size);
const char* toName(SlipFontScale scale);

// This device's receipt printer. No value equality.
struct SlipPrinterConfig {
  // An unset optional keeps the current value. A set device replaces the whole nested device; to
  // change one of its fields, patch the device first and pass the result.
  struct Patch {
    std::optional<SlipPaperSize> paperSize;
    std::optional<SlipFontScale> fontScale;
    std::optional<bool> openDrawerOnPrint;
    std::optional<bool> cutAfterPrint;
    std::optional<PrinterDeviceConfig> device;
  };

  SlipPaperSize paperSize = SlipPaperSize::mm58;
  SlipFontScale fontScale = SlipFontScale::normal;
  bool openDrawerOnPrint = false;
  bool cutAfterPrint = false;
  PrinterDeviceConfig device;

  // Null gives the default printer.
  static SlipPrinterConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  SlipPrinterConfig copyWith(const Patch& patch) const;
};

}  // namespace tamberlo
