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

// The platform's way to the customer display's own window. The application
// gives its opener, its query and its closer; without them nothing opens a
// second window and the window reads closed.
class CustomerDisplayLauncher {
 public:
  using Opener = std::function<Future<CustomerDisplayOpenResult>()>;
  using OpenQuery = std::function<bool()>;
  using Closer = std::function<void()>;

  CustomerDisplayLauncher() = default;
  explicit CustomerDisplayLauncher(Opener opener, OpenQuery openQuery = {}, Closer closer = {});

  // The till asks for a separate customer window: the platform's answer,
  // "not opened" without an opener.
  Future<CustomerDisplayOpenResult> openSeparate() const;
  // Whether the window is open now, as the query answers; false without one.
  bool isOpen() const;
  // Closes the window when one is open.
  void close() const;

 private:
  Opener opener_;
  OpenQuery openQuery_;
  Closer closer_;
};

}  // namespace tamberlo
