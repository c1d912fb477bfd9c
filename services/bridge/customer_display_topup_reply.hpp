#pragma once

#include <string>

namespace tamberlo {

// A mobile top-up the customer filled in on the display.
struct CustomerDisplayTopupReply {
  std::string network;
  std::string phone;  // digits only
  double amount = 0;

  bool operator==(const CustomerDisplayTopupReply&) const = default;
};

}  // namespace tamberlo
