/*
 * Holds the label printer's settings: label size, command language, resolution, media, Bluetooth
 * details, the device and the price-tag form. Stored numbers are brought into range while loading,
 * but copyWith and direct assignment accept whatever they are given. The size methods allow for
 * that: pageSizeMm clamps a custom size, sizeLabel prints the clamped result, and
 * validateLabelSize checks the raw numbers. A caller that wants to report a bad custom size must
 * therefore use validateLabelSize, because the page size alone hides the problem.
 */
#include "domain/models/devices/sticker_printer_config.hpp"

#include <cmath>
#include <stdexcept>

#include "domain/models/common/number_rules.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Shared by the sanitizers and validateLabelSize. The error message there spells out the same
// limits as text and has to be changed with them.
constexpr double kMinWidthMm = 20, kMaxWidthMm = 150;
constexpr double kMinHeightMm = 15, kMaxHeightMm = 120;

constexpr std::pair<StickerLabelSize, const char*> kSizeNames[] = {
    {StickerLabelSize::mm40x30, "mm40x30"}, {StickerLabelSize::mm50x30, "mm50x30"},
    {StickerLabelSize::mm60x40, "mm60x40"}, {StickerLabelSize::mm100x50, "mm100x50"},
    {StickerLabelSize::custom, "custom"},
};

constexpr std::pair<StickerPrinterLanguage, const char*> kLanguageNames[] = {
    {StickerPrinterLanguage::system, "system"}, {StickerPrinterLanguage::tspl, "tspl"},
    {StickerPrinterLanguage::zpl, "zpl"},       {StickerPrinterLanguage::cpcl, "cpcl"},
    {StickerPrinterLanguage::escPos, "escPos"},
};

constexpr std::pair<StickerMediaType, const char*> kMediaNames[] = {
    {StickerMediaType::gap, "gap"},
    {StickerMediaType::blackMark, "blackMark"},
    {StickerMediaType::continuous, "continuous"},
};

constexpr std::pair<StickerBluetoothDriver, const char*> kDriverNames[] = {
    {StickerBluetoothDriver::niimbot, "niimbot"},
    {StickerBluetoothDriver::serial, "serial"},
    {StickerBluetoothDriver::ble, "ble"},
};

// A stored setting that must be a finite number; anything else falls back.
double finiteSetting(const Json& o, const char* key, double fallback, double lo, double hi) {
  const Json* v = json::find(o, key);
  // The type is tested before the conversion because get<double> throws on a value such as a
  // string.
  if (!v || !v->is_number()) return fallback;
  const double d = v->get<double>();
  // Finiteness is tested before clamping, so an infinite value gives the fallback instead of the
  // upper limit. For gapMm, a stored 30 becomes 25.4 and a negative value becomes 0.
  return std::isfinite(d) ? clampToRange(d, lo, hi) : fallback;
}

int readDpi(const Json& o) {
  const Json* v = json::find(o, "dpi");
  if (!v || !v->is_number()) return 203;
  const double d = v->get<double>();
  for (int allowed : {203, 300, 600}) {
    // Compared as a double, without truncating first: 300.0 is accepted as 300, but 300.5 matches
    // nothing and gives 203.
    if (d == allowed) return allowed;
  }
  return 203;
}

PriceTagFormConfig readForm(const Json& o) {
  const Json* v = json::find(o, "form");
  // A form that is missing or not an object gives the default form, so the rest of the printer
  // settings still load.
  return v && v->is_object() ? PriceTagFormConfig::fromJson(*v) : PriceTagFormConfig{};
}

}  // namespace

const char* toName(StickerLabelSize size) { return json::enumName(size, kSizeNames); }
const char* toName(StickerPrinterLanguage language) { return json::enumName(language, kLanguageNames); }
const char* toName(StickerMediaType media) { return json::enumName(media, kMediaNames); }
const char* toName(StickerBluetoothDriver driver) { return json::enumName(driver, kDriverNames); }

StickerPrinterConfig StickerPrinterConfig::fromJson(const Json& j) {
  StickerPrinterConfig c;
  if (j.is_null()) return c;
  c.labelSize = json::enumStrict(j, "labelSize", kSizeNames, StickerLabelSize::mm50x30);
  // The custom size is read and clamped even when a fixed label size is selected, so it is still
  // there when the user switches to custom.
  c.customWidthMm = sanitizeWidth(json::readDouble(j, "customWidthMm", 50));
  c.customHeightMm = sanitizeHeight(json::readDouble(j, "customHeightMm", 30));
  c.device = readNestedDevice(j, "device");
  c.form = readForm(j);
  c.language = json::enumLoose(j, "language", kLanguageNames, StickerPrinterLanguage::system);
  c.dpi = readDpi(j);
  c.media = json::enumLoose(j, "media", kMediaNames, StickerMediaType::gap);
  // The arguments after the key are fallback, lower limit and upper limit.
  c.gapMm = finiteSetting(j, "gapMm", 2, 0, 25.4);
  c.printWidthMm = finiteSetting(j, "printWidthMm", 104, 20, 150);
  c.invertRaster = json::trueOnly(j, "invertRaster");
  c.bluetoothDriver = json::enumLoose(j, "bluetoothDriver", kDriverNames, StickerBluetoothDriver::niimbot);
  c.bleServiceUuid = json::readString(j, "bleServiceUuid");
  c.bleCharacteristicUuid = json::readString(j, "bleCharacteristicUuid");
  c.bleWriteWithoutResponse = json::trueOnly(j, "bleWriteWithoutResponse");
  return c;
}

Json StickerPrinterConfig::toJson() const {
  Json out = Json::object();
  out["labelSize"] = toName(labelSize);
  json::putFinite(out, "customWidthMm", customWidthMm);
  json::putFinite(out, "customHeightMm", customHeightMm);
  out["device"] = device.toJson();
  out["form"] = form.toJson();
  out["language"] = toName(language);
  out["dpi"] = dpi;
  out["media"] = toName(media);
  json::putFinite(out, "gapMm", gapMm);
  json::putFinite(out, "printWidthMm", printWidthMm);
  out["invertRaster"] = invertRaster;
  out["bluetoothDriver"] = toName(bluetoothDriver);
  out["bleServiceUuid"] = bleServiceUuid;
  out["bleCharacteristicUuid"] = bleCharacteristicUuid;
  out["bleWriteWithoutResponse"] = bleWriteWithoutResponse;
  return out;
}

StickerPrinterConfig StickerPrinterConfig::copyWith(const Patch& p) const {
  // Starts from a default config and not from *this, so each member needs its own line. A new
  // member forgotten here would silently go back to its default on each copy.
  StickerPrinterConfig c;
  c.labelSize = p.labelSize.value_or(labelSize);
  c.customWidthMm = p.customWidthMm.value_or(customWidthMm);
  c.customHeightMm = p.customHeightMm.value_or(customHeightMm);
  c.device = p.device.value_or(device);
  c.form = p.form.value_or(form);
  c.language = p.language.value_or(language);
  c.dpi = p.dpi.value_or(dpi);
  c.media = p.media.value_or(media);
  c.gapMm = p.gapMm.value_or(gapMm);
  c.printWidthMm = p.printWidthMm.value_or(printWidthMm);
  c.invertRaster = p.invertRaster.value_or(invertRaster);
  c.bluetoothDriver = p.bluetoothDriver.value_or(bluetoothDriver);
  c.bleServiceUuid = p.bleServiceUuid.value_or(bleServiceUuid);
  c.bleCharacteristicUuid = p.bleCharacteristicUuid.value_or(bleCharacteristicUuid);
  c.bleWriteWithoutResponse = p.bleWriteWithoutResponse.value_or(bleWriteWithoutResponse);
  return c;
}

// A width of 10 becomes 20 and one of 200 becomes 150.
double StickerPrinterConfig::sanitizeWidth(double mm) { return clampToRange(mm, kMinWidthMm, kMaxWidthMm); }
double StickerPrinterConfig::sanitizeHeight(double mm) { return clampToRange(mm, kMinHeightMm, kMaxHeightMm); }

// Fixed sizes ignore the custom fields entirely. Only the custom case leaves the switch.
std::pair<double, double> StickerPrinterConfig::pageSizeMm() const {
  switch (labelSize) {
    case StickerLabelSize::mm40x30:
      return {40, 30};
    case StickerLabelSize::mm50x30:
      return {50, 30};
    case StickerLabelSize::mm60x40:
      return {60, 40};
    case StickerLabelSize::mm100x50:
      return {100, 50};
    case StickerLabelSize::custom:
      break;
  }
  // Clamped again here because the members may have been set without going through fromJson: a
  // custom 10 by 200 gives a page of 20 by 120.
  return {sanitizeWidth(customWidthMm), sanitizeHeight(customHeightMm)};
}

std::string StickerPrinterConfig::sizeLabel() const {
  switch (labelSize) {
    case StickerLabelSize::mm40x30:
      return "40×30 มม.";
    case StickerLabelSize::mm50x30:
      return "50×30 มม.";
    case StickerLabelSize::mm60x40:
      return "60×40 มม.";
    case StickerLabelSize::mm100x50:
      return "100×50 มม.";
    case StickerLabelSize::custom:
      break;
  }
  // Uses the clamped page size, so the label names the size that pageSizeMm reports, not the raw
  // input.
  const auto [w, h] = pageSizeMm();
  return formatWholeOrOneDecimal(w) + "×" + formatWholeOrOneDecimal(h) + " มม. (กำหนดเอง)";
}

bool StickerPrinterConfig::usesNiimbot() const {
  // Both tests are needed: niimbot is the default driver, so a LAN or USB printer normally carries
  // it as well.
  return device.linkType == PrinterLinkType::bluetooth && bluetoothDriver == StickerBluetoothDriver::niimbot;
}

// Tests the raw custom fields, not pageSizeMm, whose clamped values would pass. Limits are
// inclusive: a width of 150 passes and 150.1 throws. A fixed size returns early, so leftover
// custom numbers do no harm.
void StickerPrinterConfig::validateLabelSize() const {
  if (labelSize != StickerLabelSize::custom) return;
  const bool widthOk = std::isfinite(customWidthMm) && customWidthMm >= kMinWidthMm && customWidthMm <= kMaxWidthMm;
  const bool heightOk =
      std::isfinite(customHeightMm) && customHeightMm >= kMinHeightMm && customHeightMm <= kMaxHeightMm;
  if (!widthOk || !heightOk) {
    throw std::logic_error("ขนาดป้ายกำหนดเองไม่ถูกต้อง · กว้าง 20–150 มม. สูง 15–120 มม.");
  }
}

}  // namespace tamberlo
