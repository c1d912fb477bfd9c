#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/logger.hpp"

namespace tamberlo {

// Keeps every (redacted) line so that tests can read what was logged.
class MemoryLogger : public Logger {
 public:
  void debug(std::string_view line) override;

  std::vector<std::string> lines() const;
  // True when some line contains the fragment.
  bool contains(std::string_view fragment) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tamberlo
