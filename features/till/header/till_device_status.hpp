#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "features/till/header/till_header_tones.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/print/escpos/printer_probe_result.hpp"

namespace tamberlo {

// One probed device of the till's status header.
struct DeviceStatusRow {
  std::string title;
  bool enabled = false;
  PrinterProbeResult result;
  std::string summary;
  bool operator==(const DeviceStatusRow&) const = default;
};

// The checks behind the rows, one per kind of device.
struct TillDeviceProbes {
  std::function<Future<PrinterProbeResult>(const PrinterDeviceConfig&)> printer;
  std::function<Future<PrinterProbeResult>(const PrinterDeviceConfig&)> niimbot;
  std::function<Future<PrinterProbeResult>(const StickerPrinterConfig&)> bluetoothSticker;
  std::function<Future<PrinterProbeResult>(const ThaiIdCardReaderConfig&)> cardReader;
};

inline constexpr std::chrono::milliseconds kDeviceProbeLimit{5000};

// A disabled device answers at once without a probe; an enabled one's probe
// gets 5 s, and a failure or no answer reads as a time-out. Never fails.
Future<PrinterProbeResult> checkDevice(Scheduler& scheduler, bool enabled,
                                       const std::function<Future<PrinterProbeResult>()>& probe);

// The three devices, probed at the same time: slip printer, sticker printer,
// ID card reader.
Future<std::vector<DeviceStatusRow>> probeTillDevices(Scheduler& scheduler, const TillDeviceProbes& probes,
                                                      const ShopSettings& settings);

HeaderTone deviceTone(const std::vector<DeviceStatusRow>& rows, bool checking);
std::string deviceStatusSummary(const std::vector<DeviceStatusRow>& rows, bool checking);

}  // namespace tamberlo
