#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <string>

#include "core/till/till_priority.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// Orders the work that follows scans and sales on the one loop: background
// jobs run one at a time on a tick while the till is idle; receipts print on
// their own queue, in order, whatever the till is doing.
class TillScheduler {
 public:
  using Job = std::function<Future<void>()>;
  struct BackgroundOptions {
    bool respectShelf = false;
    std::chrono::milliseconds retry{400};
  };

  virtual ~TillScheduler() = default;
  virtual void scheduleBackground(Job run, std::chrono::milliseconds delay, std::string label,
                                  BackgroundOptions options) = 0;
  void scheduleBackground(Job run, std::chrono::milliseconds delay, std::string label) {
    scheduleBackground(std::move(run), delay, std::move(label), BackgroundOptions{});
  }
  virtual void scheduleReceipt(Job run, std::string label, std::chrono::milliseconds retry) = 0;
  virtual void cancelAll() = 0;
  virtual void dispose() = 0;
};

class TillSchedulerImpl : public TillScheduler {
 public:
  static constexpr std::chrono::milliseconds kTick{80};
  static constexpr int kMaxRuns = 5;
  using ErrorCallback = std::function<void(const std::string& label, std::exception_ptr error)>;

  TillSchedulerImpl(Scheduler& scheduler, const TillPriority& priority, ErrorCallback onError);
  ~TillSchedulerImpl() override;

  using TillScheduler::scheduleBackground;
  void scheduleBackground(Job run, std::chrono::milliseconds delay, std::string label,
                          BackgroundOptions options) override;
  void scheduleReceipt(Job run, std::string label, std::chrono::milliseconds retry) override;
  void cancelAll() override;
  void dispose() override;

 private:
  struct QueuedJob {
    int attempts = 0;
    Job run;
    std::chrono::milliseconds due;
    std::chrono::milliseconds retry;
    std::string label;
    bool respectShelf = false;
  };

  void armTick();
  void tick();
  void armReceipt();
  void runNextReceipt();
  // Runs the job; an exception thrown before its first wait is a failure too.
  static Future<void> start(const Job& run);
  // Runs a job taken off its queue; a failure that may retry goes to
  // `requeue`, and `settle` runs once the job is done with.
  void runTaken(std::shared_ptr<QueuedJob> job, const int& generationNow, std::function<void(QueuedJob&&)> requeue,
                std::function<void()> settle);
  // Whether a failed job goes back in its queue; reports it when used up.
  bool retryAfterFailure(QueuedJob& job, std::exception_ptr error);

  Scheduler& scheduler_;
  const TillPriority& priority_;
  ErrorCallback onError_;
  std::deque<QueuedJob> background_;
  std::deque<QueuedJob> receipts_;
  TimerHandle tickTimer_;
  bool tickArmed_ = false;
  TimerHandle receiptTimer_;
  bool receiptArmed_ = false;
  bool running_ = false;
  bool printing_ = false;
  int backgroundGeneration_ = 0;
  int receiptGeneration_ = 0;
  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
