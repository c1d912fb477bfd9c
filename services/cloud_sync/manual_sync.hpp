#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// What a manual sync left undone: the failed steps with their Thai
// messages, in the order in which they failed.
class ManualSyncReport {
 public:
  using Failures = std::vector<std::pair<std::string, std::string>>;  // step → message

  ManualSyncReport() = default;
  explicit ManualSyncReport(Failures failures) : failures_(std::move(failures)) {}

  const Failures& failures() const { return failures_; }
  // Nothing failed and no bill is left on the device.
  bool complete(int unsentBills) const { return failures_.empty() && unsentBills == 0; }
  // The one notice the till shows when the sync is not complete.
  std::string failureMessage(int unsentBills) const;

 private:
  Failures failures_;
};

using ManualSyncSteps = std::vector<std::pair<std::string, std::function<Future<void>()>>>;

// The products step moves the most data and gets more time.
inline constexpr std::string_view kManualSyncProductsStep = "สินค้า";
inline constexpr std::chrono::milliseconds kManualSyncStepLimit{35000};
inline constexpr std::chrono::milliseconds kManualSyncProductsLimit{120000};

// Starts every step at once and waits for all of them; a step that fails or
// outlives its limit becomes a line of the report (a late step keeps running
// in the background). Never fails.
Future<ManualSyncReport> runManualSync(Scheduler& scheduler, ManualSyncSteps steps);

}  // namespace tamberlo
