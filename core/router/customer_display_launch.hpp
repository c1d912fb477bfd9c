#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/async/future.hpp"

namespace tamberlo {

// True when the process was started for the customer display: the initial
// route, trimmed, is "/customer-display" or ends with it.
bool isCustomerDisplayLaunch(std::string_view initialRoute);

// What the platform answered when asked to open the customer display as a
// separate window.
struct CustomerDisplayOpenResult {
  bool opened = false;
  std::string message;  // shown when opened; empty for the default text
  std::string reason;   // e.g. "no_secondary"
  bool fallback = false;

  bool operator==(const CustomerDisplayOpenResult&) const = default;
};

class CustomerDisplayLauncher {
 public:
  using Opener = std::function<Future<CustomerDisplayOpenResult>()>;

  // The till asks for a separate customer window: the platform's answer,
  // "not opened" unless the application gave an opener.
  static Future<CustomerDisplayOpenResult> openSeparate();
  // The application's way to open the window; an empty one removes it.
  static void useOpener(Opener opener);

  using OpenQuery = std::function<bool()>;
  // Whether the window is open now, as the application's query answers;
  // false without one.
  static bool isOpen();
  // The application's way to tell; an empty one removes it.
  static void useOpenQuery(OpenQuery query);
};

}  // namespace tamberlo
