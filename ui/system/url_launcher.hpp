#pragma once

#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// Opens an address in an external application (browser, mail, phone).
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  virtual Future<void> openUrl(const std::string& text) = 0;
};

}  // namespace tamberlo
