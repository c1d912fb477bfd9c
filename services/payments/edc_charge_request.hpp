#pragma once

#include <string>

namespace tamberlo {

// One card payment asked of a terminal.
struct EdcChargeRequest {
  double amount = 0;  // baht
  // The bill's fingerprint made by the pay sheet.
  std::string billReference;
  std::string storeId;
};

}  // namespace tamberlo
