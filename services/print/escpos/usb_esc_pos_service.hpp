#pragma once

#include <string>

#include "domain/models/devices/printer_device_config.hpp"
#include "services/print/escpos/printer_probe_result.hpp"

namespace tamberlo {

// USB printing needs the Android build; here it only answers the check.
class UsbEscPosService {
 public:
  // Never fails; `userStarted` changes nothing on this platform.
  PrinterProbeResult probe(const PrinterDeviceConfig& config, bool userStarted) const;
};

}  // namespace tamberlo
