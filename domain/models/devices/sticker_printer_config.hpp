#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "domain/models/devices/printer_device_config.hpp"
#include "domain/models/price_tags/price_tag_form_config.hpp"

namespace tamberlo {

enum class StickerLabelSize { mm40x30, mm50x30, mm60x40, mm100x50, custom };
// system: a PDF through the system's print dialog; the others: sent directly
// in that printer command language.
enum class StickerPrinterLanguage { system, tspl, zpl, cpcl, escPos };
enum class StickerMediaType { gap, blackMark, continuous };
enum class StickerBluetoothDriver { niimbot, serial, ble };

const char* toName(StickerLabelSize size);
const char* toName(StickerPrinterLanguage language);
const char* toName(StickerMediaType media);
const char* toName(StickerBluetoothDriver driver);

// This device's label printer and the form of its price tags. No value
// equality.
struct StickerPrinterConfig {
  struct Patch {
    std::optional<StickerLabelSize> labelSize;
    std::optional<double> customWidthMm;
    std::optional<double> customHeightMm;
    std::optional<PrinterDeviceConfig> device;
    std::optional<PriceTagFormConfig> form;
    std::optional<StickerPrinterLanguage> language;
    std::optional<int> dpi;
    std::optional<StickerMediaType> media;
    std::optional<double> gapMm;
    std::optional<double> printWidthMm;
    std::optional<bool> invertRaster;
    std::optional<StickerBluetoothDriver> bluetoothDriver;
    std::optional<std::string> bleServiceUuid;
    std::optional<std::string> bleCharacteristicUuid;
    std::optional<bool> bleWriteWithoutResponse;
  };

  StickerLabelSize labelSize = StickerLabelSize::mm50x30;
  double customWidthMm = 50;
  double customHeightMm = 30;
  PrinterDeviceConfig device;
  PriceTagFormConfig form;
  StickerPrinterLanguage language = StickerPrinterLanguage::system;
  // 203, 300 or 600.
  int dpi = 203;
  StickerMediaType media = StickerMediaType::gap;
  // Gap or black mark between labels, 0 to 25.4 mm.
  double gapMm = 2;
  // Print-head width, 20 to 150 mm.
  double printWidthMm = 104;
  bool invertRaster = false;
  StickerBluetoothDriver bluetoothDriver = StickerBluetoothDriver::niimbot;
  std::string bleServiceUuid;
  std::string bleCharacteristicUuid;
  bool bleWriteWithoutResponse = false;

  // Null gives the default printer; read values are clamped to their limits.
  static StickerPrinterConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // Values are taken as given, neither clamped nor checked.
  StickerPrinterConfig copyWith(const Patch& patch) const;

  static double sanitizeWidth(double mm);
  static double sanitizeHeight(double mm);

  // (width, height) in mm; custom sizes clamped to their limits.
  std::pair<double, double> pageSizeMm() const;
  double widthMm() const { return pageSizeMm().first; }
  double heightMm() const { return pageSizeMm().second; }
  // "50×30 มม.", or for a custom size e.g. "62.5×40 มม. (กำหนดเอง)".
  std::string sizeLabel() const;
  bool usesNiimbot() const;
  // Throws std::logic_error with the user's message for a custom size out of
  // its limits; a fixed size always passes.
  void validateLabelSize() const;
};

}  // namespace tamberlo
