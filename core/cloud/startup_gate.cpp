/*
 * Shares one run of a step among its callers and keeps it only if it answers true.
 */
#include "core/cloud/startup_gate.hpp"

namespace tamberlo {

Future<bool> StartupGate::waitFor(const std::function<Future<bool>()>& action) {
  if (run_) return *run_;
  Future<bool> run;
  try {
    run = action();
  } catch (...) {
    run = Future<bool>::error(std::current_exception());
  }
  const uint64_t id = ++runId_;
  // Stored before the callback is attached, so a run that has already ended in false can still be
  // cleared.
  run_ = run;
  run.onComplete([this, id](const Future<bool>& done) {
    const bool keep = !done.hasError() && done.get();
    if (!keep && runId_ == id) run_.reset();
  });
  return run;
}

}  // namespace tamberlo
