/*
 * Runs named sync steps side by side, each under its own time limit, and gathers their failures
 * into one report. The completion callbacks share a Run, and the last of them to finish fulfils
 * its promise.
 */
#include "services/cloud_sync/manual_sync.hpp"

#include <memory>

#include "core/shell_errors.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

namespace {

struct Run {
  ManualSyncReport::Failures failures;
  size_t unfinished = 0;
  Promise<ManualSyncReport> done;

  void finish() {
    if (--unfinished == 0) done.setValue(ManualSyncReport(failures));
  }
};

// A step that throws before returning its future becomes a failed future, so the remaining steps
// still start.
Future<void> started(const std::function<Future<void>()>& action) {
  try {
    return action();
  } catch (...) {
    return Future<void>::error(std::current_exception());
  }
}

// A StateError keeps its own text, so an oversized payload still names its KB here.
std::string stepFailureMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return e.what();
  } catch (...) {
    return ShopCloudSync::cloudErrorMessage(error);
  }
}

}  // namespace

std::string ManualSyncReport::failureMessage(int unsentBills) const {
  std::string message = "ซิงค์ยังไม่ครบ";
  if (!failures_.empty()) {
    message += " · ";
    for (size_t i = 0; i < failures_.size(); ++i) {
      if (i > 0) message += " / ";
      message += failures_[i].first + ": " + failures_[i].second;
    }
  }
  if (unsentBills >= 1) message += " · เก็บ " + std::to_string(unsentBills) + " บิลไว้ในเครื่อง";
  return message + " — ตรวจสถานะแล้วลองใหม่";
}

Future<ManualSyncReport> runManualSync(Scheduler& scheduler, ManualSyncSteps steps) {
  // With no steps, no callback would ever fulfil the promise.
  if (steps.empty()) return Future<ManualSyncReport>::value(ManualSyncReport());
  auto run = std::make_shared<Run>();
  // Set to the full count before the first start, so a step that completes at once cannot close
  // the report early.
  run->unfinished = steps.size();
  for (const auto& step : steps) {
    const std::string name = step.first;
    const auto limit = name == kManualSyncProductsStep ? kManualSyncProductsLimit : kManualSyncStepLimit;
    withTimeout(scheduler, started(step.second), limit, name).onComplete([run, name](const Future<void>& step) {
      if (step.hasError()) run->failures.emplace_back(name, stepFailureMessage(step.exception()));
      run->finish();
    });
  }
  return run->done.future();
}

}  // namespace tamberlo
