#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/devices/printer_device_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"

namespace tamberlo {

struct CashDrawerResult {
  bool ok = false;
  std::string message;
  bool operator==(const CashDrawerResult&) const = default;
};

// ESC p 0 25 25: drawer connector pin 2, 50 ms on, 50 ms off.
inline const std::vector<std::uint8_t> kDrawerPulse{27, 112, 0, 25, 25};

// Opens the drawer wired to the slip printer, queued behind any job to it.
class CashDrawerService {
 public:
  // `isDemoScope` tells whether this device's shop scope is the demo shop.
  CashDrawerService(EscPosTransport& transport, std::function<bool()> isDemoScope)
      : transport_(transport), isDemoScope_(std::move(isDemoScope)) {}

  // Never fails.
  Future<CashDrawerResult> open(const PrinterDeviceConfig& slipPrinter);

 private:
  EscPosTransport& transport_;
  std::function<bool()> isDemoScope_;
};

}  // namespace tamberlo
