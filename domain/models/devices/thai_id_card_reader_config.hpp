#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/devices/printer_device_config.hpp"

namespace tamberlo {

// This device's Thai ID-card reader; always a USB device. No value equality.
struct ThaiIdCardReaderConfig {
  PrinterDeviceConfig device = usbDevice(PrinterDeviceConfig{});

  // The device with its link type forced to USB.
  static PrinterDeviceConfig usbDevice(PrinterDeviceConfig device);

  // Null gives the default reader; whatever link type is stored reads as USB.
  static ThaiIdCardReaderConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // The device is taken as given.
  ThaiIdCardReaderConfig copyWith(const PrinterDeviceConfig& device) const;

  std::string summary() const;
};

}  // namespace tamberlo
