/*
 * Keeps the receipt printer's paper size, font scale, drawer and cutter switches together with the
 * device it prints to. Enum values travel through JSON as names from the tables below, and the
 * nested device is read and written by its own type. Reading starts from a default config, so a
 * null document yields a usable result.
 */
#include "domain/models/devices/slip_printer_config.hpp"

#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// The same table serves writing and reading, so renaming an entry affects settings already stored
// under the old name.
constexpr std::pair<SlipPaperSize, const char*> kPaperNames[] = {
    {SlipPaperSize::mm58, "mm58"},
    {SlipPaperSize::mm80, "mm80"},
};

constexpr std::pair<SlipFontScale, const char*> kScaleNames[] = {
    {SlipFontScale::small, "small"},
    {SlipFontScale::normal, "normal"},
    {SlipFontScale::large, "large"},
    {SlipFontScale::xlarge, "xlarge"},
};

}  // namespace

const char* toName(SlipPaperSize size) { return json::enumName(size, kPaperNames); }
const char* toName(SlipFontScale scale) { return json::enumName(scale, kScaleNames); }

SlipPrinterConfig SlipPrinterConfig::fromJson(const Json& j) {
  SlipPrinterConfig c;
  if (j.is_null()) return c;
  // The fallbacks here match the member defaults in the struct. Keep them equal, or a missing key
  // and a null document would give different printers.
  c.paperSize = json::enumStrict(j, "paperSize", kPaperNames, SlipPaperSize::mm58);
  c.fontScale = json::enumStrict(j, "fontScale", kScaleNames, SlipFontScale::normal);
  c.openDrawerOnPrint = json::readBool(j, "openDrawerOnPrint", false);
  c.cutAfterPrint = json::readBool(j, "cutAfterPrint", false);
  c.device = readNestedDevice(j, "device");
  return c;
}

Json SlipPrinterConfig::toJson() const {
  Json out = Json::object();
  out["paperSize"] = toName(paperSize);
  out["fontScale"] = toName(fontScale);
  out["openDrawerOnPrint"] = openDrawerOnPrint;
  out["cutAfterPrint"] = cutAfterPrint;
  out["device"] = device.toJson();
  return out;
}

SlipPrinterConfig SlipPrinterConfig::copyWith(const Patch& p) const {
  // Positional: the two adjacent bools, drawer and then cutter, must stay in declaration order.
  return SlipPrinterConfig{p.paperSize.value_or(paperSize), p.fontScale.value_or(fontScale),
                           p.openDrawerOnPrint.value_or(openDrawerOnPrint), p.cutAfterPrint.value_or(cutAfterPrint),
                           p.device.value_or(device)};
}

}  // namespace tamberlo
