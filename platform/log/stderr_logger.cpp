/*
 * Redacts a line, then writes and flushes it under a mutex, so that lines from several threads do
 * not mix.
 */
#include "platform/log/stderr_logger.hpp"

#include <cstdio>
#include <string>

#include "platform/log/redact_secrets.hpp"

namespace tamberlo {

void StderrLogger::debug(std::string_view line) {
  std::string out = "[tamberlo] " + redactSecrets(line) + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tamberlo
