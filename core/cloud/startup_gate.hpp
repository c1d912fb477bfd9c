#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/async/future.hpp"

namespace tamberlo {

// Remembers one run of a start-up step: callers share the run in progress,
// and a run that answered true is kept for the life of the process. A false
// answer or a failure clears the gate, so the next call runs the step again.
class StartupGate {
 public:
  Future<bool> waitFor(const std::function<Future<bool>()>& action);

 private:
  std::optional<Future<bool>> run_;
  uint64_t runId_ = 0;
};

}  // namespace tamberlo
