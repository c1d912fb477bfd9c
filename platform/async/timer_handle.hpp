#pragma once

#include <memory>

namespace tamberlo {

// A scheduled task that can be called off before it runs.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}

  void cancel() {
    if (cancelled_) *cancelled_ = true;
  }
  bool isCancelled() const { return !cancelled_ || *cancelled_; }

 private:
  std::shared_ptr<bool> cancelled_;
};

}  // namespace tamberlo
