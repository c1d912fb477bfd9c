/*
 * Wraps a device config for the ID-card reader and sets its link type to USB on loading and by
 * default. The remaining device fields are stored and read as for a printer.
 */
#include "domain/models/devices/thai_id_card_reader_config.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

ThaiIdCardReaderConfig ThaiIdCardReaderConfig::fromJson(const nlohmann::ordered_json& j) {
  if (j.is_null()) return ThaiIdCardReaderConfig{};
  return ThaiIdCardReaderConfig{usbDevice(readNestedDevice(j, "device"))};
}

// Takes the device by value, so changing the link type leaves the caller's object alone.
PrinterDeviceConfig ThaiIdCardReaderConfig::usbDevice(PrinterDeviceConfig device) {
  device.linkType = PrinterLinkType::usb;
  return device;
}

nlohmann::ordered_json ThaiIdCardReaderConfig::toJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["device"] = device.toJson();
  return out;
}

ThaiIdCardReaderConfig ThaiIdCardReaderConfig::copyWith(const PrinterDeviceConfig& next) const {
  return ThaiIdCardReaderConfig{next};
}

std::string ThaiIdCardReaderConfig::summary() const {
  if (!device.enabled) return "ปิดใช้งาน";
  const std::string name = trimWhitespace(device.deviceName);
  const std::string address = trimWhitespace(device.macAddress);
  if (name.empty() && address.empty()) return "USB (ยังไม่เลือกเครื่องอ่าน)";
  // The name takes precedence and the address stands in when the name is blank. Both are trimmed
  // first, so spaces alone count as not chosen.
  return "USB " + (name.empty() ? address : name);
}

}  // namespace tamberlo
