#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tamberlo {

// One per till page: drops a code read twice within 500 ms. A refusal does
// not move the window, so a code repeated every 400 ms passes every second
// time.
class TillScanDuplicateGuard {
 public:
  using Time = std::chrono::microseconds;
  static constexpr Time kWindow{500000};

  bool accept(const std::string& code, Time now);

 private:
  std::optional<std::string> lastCode_;
  std::optional<Time> lastAt_;
};

}  // namespace tamberlo
