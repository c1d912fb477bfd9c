/*
 * Takes a job off its queue, starts it through runTaken and, when its future completes, requeues
 * it for a retry or drops it before the next timer is armed. Background work is polled by a
 * repeating tick, while the receipt timer is set to the front job's due time. The armed flags keep
 * one timer pending per queue, and running_ and printing_ keep one job in flight per queue.
 */
#include "core/till/till_scheduler.hpp"

namespace tamberlo {

TillSchedulerImpl::TillSchedulerImpl(Scheduler& scheduler, const TillPriority& priority, ErrorCallback onError)
    : scheduler_(scheduler), priority_(priority), onError_(std::move(onError)) {}

TillSchedulerImpl::~TillSchedulerImpl() {
  *alive_ = false;
  dispose();
}

void TillSchedulerImpl::scheduleBackground(Job run, std::chrono::milliseconds delay, std::string label,
                                           BackgroundOptions options) {
  if (disposed_) return;
  // The due time is the earliest start, not the exact one: on an empty queue and an idle till, a
  // 100 ms delay misses the tick at 80 ms and runs on the one at 160 ms.
  background_.push_back(
      QueuedJob{0, std::move(run), scheduler_.now() + delay, options.retry, std::move(label), options.respectShelf});
  armTick();
}

void TillSchedulerImpl::scheduleReceipt(Job run, std::string label, std::chrono::milliseconds retry) {
  if (disposed_) return;
  receipts_.push_back(QueuedJob{0, std::move(run), scheduler_.now(), retry, std::move(label), false});
  armReceipt();
}

void TillSchedulerImpl::cancelAll() {
  // A job in flight is not stopped; the raised generation makes its completion skip the retry.
  // running_ and printing_ stay set until then, so newly scheduled work waits for it.
  ++backgroundGeneration_;
  ++receiptGeneration_;
  background_.clear();
  receipts_.clear();
  tickTimer_.cancel();
  tickArmed_ = false;
  receiptTimer_.cancel();
  receiptArmed_ = false;
}

void TillSchedulerImpl::dispose() {
  disposed_ = true;
  cancelAll();
}

void TillSchedulerImpl::armTick() {
  if (tickArmed_) return;
  tickArmed_ = true;
  tickTimer_ = scheduler_.after(kTick, [this] { tick(); });
}

Future<void> TillSchedulerImpl::start(const Job& run) {
  try {
    return run();
  } catch (...) {
    return Future<void>::error(std::current_exception());
  }
}

bool TillSchedulerImpl::retryAfterFailure(QueuedJob& job, std::exception_ptr error) {
  if (job.attempts >= kMaxRuns - 1) {
    if (onError_) onError_(job.label, error);
    return false;
  }
  job.attempts += 1;
  // The wait grows with each failure: a retry of 400 ms gives 800, 1200, 1600 and 2000 ms, and the
  // fifth failure is reported instead.
  job.due = scheduler_.now() + job.retry * (job.attempts + 1);
  return true;
}

void TillSchedulerImpl::tick() {
  tickArmed_ = false;
  if (disposed_ || background_.empty()) return;
  if (running_) {
    armTick();
    return;
  }
  const auto now = scheduler_.now();
  auto chosen = background_.end();
  for (auto it = background_.begin(); it != background_.end(); ++it) {
    if (it->due > now) continue;
    // Just the first due job is asked about, so a busy answer also holds back the due jobs behind
    // it.
    if (!priority_.isBusy(it->respectShelf)) chosen = it;
    break;
  }
  if (chosen == background_.end()) {
    armTick();
    return;
  }
  auto job = std::make_shared<QueuedJob>(std::move(*chosen));
  background_.erase(chosen);
  running_ = true;
  runTaken(
      job, backgroundGeneration_, [this](QueuedJob&& again) { background_.push_back(std::move(again)); },
      [this] {
        running_ = false;
        if (!background_.empty()) armTick();
      });
}

void TillSchedulerImpl::armReceipt() {
  if (disposed_ || printing_ || receipts_.empty() || receiptArmed_) return;
  receiptArmed_ = true;
  // Receipts behind a failed one wait out its retry delay too, because the timer follows the front
  // job.
  auto wait = receipts_.front().due - scheduler_.now();
  if (wait.count() < 0) wait = std::chrono::milliseconds(0);
  receiptTimer_ = scheduler_.after(wait, [this] { runNextReceipt(); });
}

void TillSchedulerImpl::runNextReceipt() {
  receiptArmed_ = false;
  if (disposed_ || printing_ || receipts_.empty()) return;
  auto job = std::make_shared<QueuedJob>(std::move(receipts_.front()));
  receipts_.pop_front();
  printing_ = true;
  // A failed receipt goes back to the front so receipts keep their order.
  runTaken(
      job, receiptGeneration_, [this](QueuedJob&& again) { receipts_.push_front(std::move(again)); },
      [this] {
        printing_ = false;
        armReceipt();
      });
}

void TillSchedulerImpl::runTaken(std::shared_ptr<QueuedJob> job, const int& generationNow,
                                 std::function<void(QueuedJob&&)> requeue, std::function<void()> settle) {
  const int generation = generationNow;
  std::weak_ptr<bool> alive = alive_;
  start(job->run).onComplete([this, alive, job, generation, &generationNow, requeue, settle](const Future<void>& f) {
    // Must come before any use of this or generationNow, which refers to a member of the
    // scheduler.
    if (alive.expired()) return;
    // Settles even when the failure callback throws.
    struct Settle {
      const std::function<void()>& run;
      ~Settle() { run(); }
    } settleLater{settle};
    // A job cancelled or disposed while it ran is not retried.
    if (!f.hasError() || disposed_ || generation != generationNow) return;
    // Runs before settleLater is destroyed, so settle already sees the returned job when it
    // decides whether to arm a timer.
    if (retryAfterFailure(*job, f.exception())) requeue(std::move(*job));
  });
}

}  // namespace tamberlo
