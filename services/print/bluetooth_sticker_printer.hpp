#pragma once

#include "domain/models/sticker_printer_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/printer_probe_result.hpp"

namespace tamberlo {

// A label printer on a serial or BLE Bluetooth link. This platform has no
// Bluetooth printer channel, so every check ends in its failure answer.
class BluetoothStickerPrinter {
 public:
  // Never fails.
  Future<PrinterProbeResult> connectionStatus(const StickerPrinterConfig& config) const;
};

}  // namespace tamberlo
