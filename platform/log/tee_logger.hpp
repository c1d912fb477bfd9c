#pragma once

#include <string_view>

#include "platform/log/logger.hpp"

namespace tamberlo {

// Sends every line to two loggers (e.g. standard error and a test's memory).
class TeeLogger : public Logger {
 public:
  TeeLogger(Logger& first, Logger& second) : first_(first), second_(second) {}

  void debug(std::string_view line) override {
    first_.debug(line);
    second_.debug(line);
  }

 private:
  Logger& first_;
  Logger& second_;
};

}  // namespace tamberlo
