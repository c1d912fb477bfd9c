/*
 * Refuses an empty code and one equal, once trimmed, to the last accepted code within the window;
 * a different code passes at once.
 */
#include "features/till/scan/till_scan_duplicate_guard.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

bool TillScanDuplicateGuard::accept(const std::string& code, Time now) {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return false;
  if (lastCode_ == trimmed && lastAt_ && now - *lastAt_ < kWindow) return false;
  lastCode_ = trimmed;
  lastAt_ = now;
  return true;
}

}  // namespace tamberlo
