#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tamberlo {

// How a device is reached: TCP to host:port, a Bluetooth address, or a
// chosen USB device.
enum class PrinterLinkType { lan, bluetooth, usb };

const char* toName(PrinterLinkType type);

// How this device reaches one printer or reader. No value equality.
struct PrinterDeviceConfig {
  struct Patch {
    std::optional<bool> enabled;
    std::optional<PrinterLinkType> linkType;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> deviceName;
    std::optional<std::string> macAddress;
  };

  bool enabled = false;
  PrinterLinkType linkType = PrinterLinkType::lan;
  std::string host;
  int port = 9100;
  std::string deviceName;
  // Bluetooth address, or the identifier of the chosen device.
  std::string macAddress;

  // Null gives the default device.
  static PrinterDeviceConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  PrinterDeviceConfig copyWith(const Patch& patch) const;

  // One line for the till's device status.
  std::string summary() const;
};

// A nested device: an object is read, anything else gives the default.
PrinterDeviceConfig readNestedDevice(const nlohmann::ordered_json& parent, std::string_view key);

}  // namespace tamberlo
