#pragma once

#include <mutex>
#include <string_view>

#include "platform/log/logger.hpp"

namespace tamberlo {

// Writes each (redacted) line to standard error, one whole line at a time.
class StderrLogger : public Logger {
 public:
  void debug(std::string_view line) override;

 private:
  std::mutex mutex_;
};

}  // namespace tamberlo
