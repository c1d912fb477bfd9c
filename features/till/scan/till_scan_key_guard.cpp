/*
 * Holds two stamps shared by the whole process, which decide whether Enter may open the pay page,
 * and a per-object guard that drops repeated codes within the same window. Callers pass the time
 * in, so stamps and queries must use one clock.
 */
#include "features/till/scan/till_scan_key_guard.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::optional<TillScanKeyGuard::Time> TillScanKeyGuard::lastScan_;
std::optional<TillScanKeyGuard::Time> TillScanKeyGuard::lastWedge_;

void TillScanKeyGuard::markScan(Time now) { lastScan_ = now; }
void TillScanKeyGuard::markWedge(Time now) { lastWedge_ = now; }

bool TillScanKeyGuard::recentlyScanned(Time now) {
  // An unset stamp is never recent, and one exactly 500 ms old no longer is.
  auto recent = [now](const std::optional<Time>& at) { return at && now - *at < kWindow; };
  return recent(lastScan_) || recent(lastWedge_);
}

bool TillScanKeyGuard::shouldOpenPayOnEnter(bool cartHasLines, bool queryEmpty, Time now) {
  return cartHasLines && queryEmpty && !recentlyScanned(now);
}

void TillScanKeyGuard::reset() {
  lastScan_.reset();
  lastWedge_.reset();
}

bool TillScanDuplicateGuard::accept(const std::string& code, TillScanKeyGuard::Time now) {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return false;
  if (lastCode_ == trimmed && lastAt_ && now - *lastAt_ < TillScanKeyGuard::kWindow) return false;
  lastCode_ = trimmed;
  lastAt_ = now;
  return true;
}

}  // namespace tamberlo
