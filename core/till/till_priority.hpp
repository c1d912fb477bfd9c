#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Whether the till is serving a customer right now, so background work waits.
class TillPriority {
 public:
  virtual ~TillPriority() = default;
  virtual bool isBusy(bool respectShelf) const = 0;
};

class TillPriorityController : public TillPriority {
 public:
  static constexpr std::chrono::milliseconds kScanQuiet{450};
  static constexpr std::chrono::milliseconds kClearCartQuiet{800};

  explicit TillPriorityController(const Scheduler& scheduler) : scheduler_(scheduler) {}

  void setPaymentOpen(bool open);
  void markScan();
  void markClearCart();
  void unlockForNextCustomer();
  // The same answer for both values of respectShelf.
  bool isBusy(bool respectShelf) const override;

  // Returns the listener's number.
  int addListener(std::function<void()> listener);

 private:
  void notify();

  const Scheduler& scheduler_;
  bool paymentOpen_ = false;
  std::optional<std::chrono::milliseconds> scanQuietUntil_;
  std::optional<std::chrono::milliseconds> clearCartQuietUntil_;
  int nextListener_ = 0;
  std::map<int, std::function<void()>> listeners_;
};

}  // namespace tamberlo
