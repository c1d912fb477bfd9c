#pragma once

#include "domain/models/printer_device_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/printer_probe_result.hpp"

namespace tamberlo {

// A NIIMBOT label printer. Its models are driven only by the Android build,
// so on this platform no supported model is ever enabled.
class NiimbotStickerPrinter {
 public:
  // Never fails.
  Future<PrinterProbeResult> connectionStatus(const PrinterDeviceConfig& device) const;
};

}  // namespace tamberlo
