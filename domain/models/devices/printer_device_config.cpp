/*
 * Describes how one printer or reader is reached, converts that description to and from JSON, and
 * sums it up in a line for the user. The slip printer, sticker printer and card reader configs
 * each embed such a device and load it through readNestedDevice. That function falls back to a
 * default, disabled device, so a parent config can load without its device entry.
 */
#include "domain/models/devices/printer_device_config.hpp"

#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<PrinterLinkType, const char*> kLinkNames[] = {
    {PrinterLinkType::lan, "lan"},
    {PrinterLinkType::bluetooth, "bluetooth"},
    {PrinterLinkType::usb, "usb"},
};

// A blank name is replaced by a note that no device has been chosen yet.
std::string namedOrUnchosen(const char* prefix, const std::string& deviceName) {
  return std::string(prefix) + (isBlank(deviceName) ? "(ยังไม่เลือกเครื่อง)" : deviceName);
}

}  // namespace

const char* toName(PrinterLinkType type) { return json::enumName(type, kLinkNames); }

PrinterDeviceConfig PrinterDeviceConfig::fromJson(const Json& j) {
  PrinterDeviceConfig d;
  if (j.is_null()) return d;
  d.enabled = json::readBool(j, "enabled", false);
  d.linkType = json::enumStrict(j, "linkType", kLinkNames, PrinterLinkType::lan);
  d.host = json::readString(j, "host");
  // The fallback repeats the member's own default port; change both together.
  d.port = static_cast<int>(json::readInt(j, "port", 9100));
  d.deviceName = json::readString(j, "deviceName");
  d.macAddress = json::readString(j, "macAddress");
  return d;
}

Json PrinterDeviceConfig::toJson() const {
  Json out = Json::object();
  out["enabled"] = enabled;
  out["linkType"] = toName(linkType);
  out["host"] = host;
  out["port"] = port;
  out["deviceName"] = deviceName;
  out["macAddress"] = macAddress;
  return out;
}

PrinterDeviceConfig PrinterDeviceConfig::copyWith(const Patch& p) const {
  // Filled by position, so the order must follow the struct's declaration. Three members are
  // strings, and swapping them would compile unnoticed.
  return PrinterDeviceConfig{
      p.enabled.value_or(enabled), p.linkType.value_or(linkType),     p.host.value_or(host),
      p.port.value_or(port),       p.deviceName.value_or(deviceName), p.macAddress.value_or(macAddress)};
}

std::string PrinterDeviceConfig::summary() const {
  // Checked first, so a disabled device shows only that, even when its host or name is filled in.
  if (!enabled) return "ปิดใช้งาน";
  switch (linkType) {
    case PrinterLinkType::usb:
      return namedOrUnchosen("USB ", deviceName);
    case PrinterLinkType::bluetooth:
      return namedOrUnchosen("บลูทูธ ", deviceName);
    case PrinterLinkType::lan:
      // LAN leaves the switch because its text depends on the host, not on the device name.
      break;
  }
  if (isBlank(host)) return "LAN (ยังไม่ระบุ IP)";
  return "LAN " + host + ":" + std::to_string(port);
}

PrinterDeviceConfig readNestedDevice(const Json& parent, std::string_view key) {
  const Json* v = json::find(parent, key);
  // The pointer refers into parent, so the device is read on the spot and returned by value.
  return v && v->is_object() ? PrinterDeviceConfig::fromJson(*v) : PrinterDeviceConfig{};
}

}  // namespace tamberlo
