#pragma once

#include <optional>
#include <string>

#include "domain/models/devices/printer_device_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "services/print/escpos/usb_esc_pos_service.hpp"

namespace tamberlo {

// Whether a printer can be reached; never fails, never sends anything.
class PrinterProbe {
 public:
  PrinterProbe(LanEscPosService& lan, const UsbEscPosService& usb) : lan_(lan), usb_(usb) {}

  // `userStarted` is set for checks from the printer settings page; it
  // changes nothing on this platform.
  Future<PrinterProbeResult> check(const PrinterDeviceConfig& config, bool userStarted) const;
  // What a field of the config lacks, else nothing. A port of 0 is an error
  // here although sending takes it as 9100.
  static std::optional<std::string> fieldError(const PrinterDeviceConfig& config);

 private:
  LanEscPosService& lan_;
  const UsbEscPosService& usb_;
};

}  // namespace tamberlo
