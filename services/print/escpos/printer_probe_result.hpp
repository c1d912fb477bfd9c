#pragma once

#include <string>

#include "domain/models/devices/printer_link_status.hpp"

namespace tamberlo {

// The answer of every printer or reader check: a status and a Thai message.
struct PrinterProbeResult {
  PrinterLinkStatus status = PrinterLinkStatus::unknown;
  std::string message;
  bool operator==(const PrinterProbeResult&) const = default;
};

}  // namespace tamberlo
