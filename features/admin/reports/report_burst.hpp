#pragma once

#include <functional>
#include <memory>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Runs `task` in the next loop turn, once however often it is asked before
// then: the report holders change in bursts (a period, then its sales).
// Nothing runs once `alive`, the owner's liveness flag, is gone; `pending`
// belongs to the same owner.
inline void postOncePerBurst(Scheduler& scheduler, bool& pending, const std::shared_ptr<bool>& alive,
                             std::function<void()> task) {
  if (pending) return;
  pending = true;
  scheduler.post([&pending, weak = std::weak_ptr<bool>(alive), task = std::move(task)] {
    if (!weak.lock()) return;
    pending = false;
    task();
  });
}

}  // namespace tamberlo
