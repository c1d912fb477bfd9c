#pragma once

#include <optional>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// What the device says of its keyboards; a flag it does not report is none.
struct AndroidKeyboardStatus {
  std::optional<bool> hardwareKeyboard;
  std::optional<bool> showImeWithHardKeyboard;
  std::optional<bool> imeEnabled;
  std::optional<bool> hintsOff;

  // The notice that tells the cashier how to get a keyboard, or none.
  std::optional<std::string> help() const;

  bool operator==(const AndroidKeyboardStatus&) const = default;
};

// The on-screen keyboard of a tablet till. This platform reports nothing
// and opens no settings, so the till shows its manual path instead.
class AndroidKeyboard {
 public:
  static Future<AndroidKeyboardStatus> status() { return Future<AndroidKeyboardStatus>::value({}); }
  static Future<bool> openSettings(bool) { return Future<bool>::value(false); }
};

}  // namespace tamberlo
