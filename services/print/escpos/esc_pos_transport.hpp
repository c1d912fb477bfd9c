#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/devices/printer_device_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"

namespace tamberlo {

// The one way bytes reach a slip or label printer. LAN is served; the
// Bluetooth and USB links are refused on this platform.
class EscPosTransport {
 public:
  explicit EscPosTransport(LanEscPosService& lan) : lan_(lan) {}
  virtual ~EscPosTransport() = default;

  // Completes when the printer has taken the bytes; fails with a StateError
  // whose Thai message is shown unchanged.
  virtual Future<void> printBytes(const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig& config);
  // The refusal of a link this platform cannot serve, else nothing.
  static std::optional<std::string> linkRefusal(const PrinterDeviceConfig& config);

 private:
  LanEscPosService& lan_;
};

}  // namespace tamberlo
