#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "platform/async/future.hpp"
#include "platform/channel/method_channels.hpp"
#include "services/print/escpos/printer_probe_result.hpp"

namespace tamberlo {

// A printer found over Bluetooth: its name (the address when it has none)
// and its upper-case MAC.
struct BluetoothStickerDevice {
  std::string name;
  std::string address;
  bool operator==(const BluetoothStickerDevice&) const = default;
};

// A BLE write endpoint, UUIDs lower-cased.
struct BluetoothStickerEndpoint {
  std::string service;
  std::string characteristic;
  bool withoutResponse = false;
  bool operator==(const BluetoothStickerEndpoint&) const = default;
};

// A label printer on a serial or BLE Bluetooth link, reached through the
// native bridge on the channel "tamberlo/bluetooth_printer". Only the
// Android build has that bridge: built with isAndroid false, every
// operation refuses with its Android-only answer and no call is made. One
// bridge operation at a time; a second one started meanwhile is refused.
class BluetoothStickerPrinter {
 public:
  static constexpr const char* kChannel = "tamberlo/bluetooth_printer";

  BluetoothStickerPrinter(MethodChannels& channels, bool isAndroid);

  bool isAndroid() const { return isAndroid_; }
  bool busy() const { return busy_; }

  // Completes only when the bridge says it wrote every byte; a StateError
  // otherwise (a short write is never retried).
  Future<void> printBytes(const StickerPrinterConfig& config, std::vector<std::uint8_t> bytes);
  // Never fails.
  Future<PrinterProbeResult> check(const StickerPrinterConfig& config);
  // Never fails, never waits for busy and never sets it.
  Future<PrinterProbeResult> connectionStatus(const StickerPrinterConfig& config);
  // The printer's BLE write endpoints in the bridge's order, once each.
  Future<std::vector<BluetoothStickerEndpoint>> endpoints(const StickerPrinterConfig& config);
  // Paired (serial) or nearby (BLE) printers, one per address, by name.
  Future<std::vector<BluetoothStickerDevice>> devices(StickerBluetoothDriver driver);
  Future<void> openSettings();
  Future<void> disconnect();

  // 8-4-4-4-12 hexadecimal digits, either letter case.
  static bool validUuid(std::string_view text);
  // The map every printer call carries, keys in their order; StateError
  // when the configuration names no usable printer.
  static nlohmann::ordered_json connectionMap(const StickerPrinterConfig& config, bool endpoint = true);

 private:
  void requireAndroid() const;
  // One bridge operation under the busy flag; channel errors become
  // StateErrors with their message.
  template <class T, class Action>
  Future<T> run(Action action);
  Future<nlohmann::ordered_json> invoke(const std::string& method, nlohmann::ordered_json arguments);

  MethodChannels& channels_;
  bool isAndroid_;
  bool busy_ = false;
};

}  // namespace tamberlo
