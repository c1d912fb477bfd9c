/*
 * Stores redacted lines in memory, with one mutex around each access so that threads may log and
 * read together.
 */
#include "platform/log/memory_logger.hpp"

#include <algorithm>

#include "platform/log/redact_secrets.hpp"

namespace tamberlo {

void MemoryLogger::debug(std::string_view line) {
  // Done before locking, so the regex work does not hold up other threads.
  std::string redacted = redactSecrets(line);
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(redacted));
}

std::vector<std::string> MemoryLogger::lines() const {
  // The lock covers the copy that the caller receives.
  std::lock_guard lock(mutex_);
  return lines_;
}

bool MemoryLogger::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

void MemoryLogger::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace tamberlo
