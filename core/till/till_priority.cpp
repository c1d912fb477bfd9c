/*
 * Answers whether the till is busy from an open-payment flag and two deadlines on the scheduler's
 * clock, and calls its listeners after those are set or reset.
 */
#include "core/till/till_priority.hpp"

#include <vector>

namespace tamberlo {

void TillPriorityController::setPaymentOpen(bool open) {
  if (open == paymentOpen_) return;
  paymentOpen_ = open;
  notify();
}

void TillPriorityController::markScan() {
  scanQuietUntil_ = scheduler_.now() + kScanQuiet;
  notify();
}

void TillPriorityController::markClearCart() {
  clearCartQuietUntil_ = scheduler_.now() + kClearCartQuiet;
  notify();
}

void TillPriorityController::unlockForNextCustomer() {
  paymentOpen_ = false;
  scanQuietUntil_.reset();
  clearCartQuietUntil_.reset();
  notify();
}

// Deadlines are exclusive: a scan at 1000 ms keeps the till busy through 1449 ms, and at 1450 ms
// it no longer does. No listener is called when a deadline passes, so callers have to ask again.
bool TillPriorityController::isBusy(bool) const {
  const auto now = scheduler_.now();
  if (paymentOpen_) return true;
  if (scanQuietUntil_ && now < *scanQuietUntil_) return true;
  return clearCartQuietUntil_ && now < *clearCartQuietUntil_;
}

int TillPriorityController::addListener(std::function<void()> listener) {
  listeners_.emplace(++nextListener_, std::move(listener));
  return nextListener_;
}

void TillPriorityController::notify() {
  // A listener that changes the set does not disturb this round.
  std::vector<std::function<void()>> copy;
  copy.reserve(listeners_.size());
  for (const auto& [id, listener] : listeners_) copy.push_back(listener);
  for (const auto& listener : copy) listener();
}

}  // namespace tamberlo
