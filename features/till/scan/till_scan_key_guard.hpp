#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tamberlo {

// Process-wide stamps of the last scan and the last keyboard-wedge
// character, on the loop scheduler's clock. They keep a scanner's closing
// Enter from opening the pay page.
class TillScanKeyGuard {
 public:
  using Time = std::chrono::microseconds;
  static constexpr Time kWindow{500000};

  static void markScan(Time now);
  static void markWedge(Time now);
  // Either stamp lies less than 500 ms in the past.
  static bool recentlyScanned(Time now);
  static bool shouldOpenPayOnEnter(bool cartHasLines, bool queryEmpty, Time now);
  static void reset();

 private:
  static std::optional<Time> lastScan_;
  static std::optional<Time> lastWedge_;
};

// One per till page: drops a code read twice within 500 ms. A refusal does
// not move the window, so a code repeated every 400 ms passes every second
// time.
class TillScanDuplicateGuard {
 public:
  bool accept(const std::string& code, TillScanKeyGuard::Time now);

 private:
  std::optional<std::string> lastCode_;
  std::optional<TillScanKeyGuard::Time> lastAt_;
};

}  // namespace tamberlo
