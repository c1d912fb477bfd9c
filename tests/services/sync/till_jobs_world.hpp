/*
 * Lets tests look at till jobs both before and after they run. A wrapping scheduler notes how a
 * job was scheduled and passes it on to the real scheduler, which runs it on a loop the test
 * advances by hand. The world object joins that pair to a loaded sale queue, and tests hand its
 * recording scheduler to the code they check.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/till/till_priority.hpp"
#include "core/till/till_scheduler.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

// A till scheduler that remembers how each job was scheduled.
class RecordingTillScheduler : public TillScheduler {
 public:
  // The defaulted comparison lets a test compare the whole recorded list with a literal one,
  // delays and flags included.
  struct Scheduled {
    std::string label;
    bool receipt = false;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds retry{0};
    bool respectShelf = false;
    bool operator==(const Scheduled&) const = default;
  };

  // Keeps a reference, so the inner scheduler must outlive this one.
  explicit RecordingTillScheduler(TillScheduler& inner) : inner_(inner) {}

  using TillScheduler::scheduleBackground;
  void scheduleBackground(Job run, std::chrono::milliseconds delay, std::string label,
                          BackgroundOptions options) override {
    // Recorded before forwarding, because the next call moves the label away.
    scheduled.push_back({label, false, delay, options.retry, options.respectShelf});
    inner_.scheduleBackground(std::move(run), delay, std::move(label), options);
  }
  void scheduleReceipt(Job run, std::string label, std::chrono::milliseconds retry) override {
    // A receipt job is given no delay or shelf option, so the record holds zero and false for
    // them.
    scheduled.push_back({label, true, std::chrono::milliseconds(0), retry, false});
    inner_.scheduleReceipt(std::move(run), std::move(label), retry);
  }
  void cancelAll() override { inner_.cancelAll(); }
  void dispose() override { inner_.dispose(); }

  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& job : scheduled) out.push_back(job.label);
    return out;
  }

  std::vector<Scheduled> scheduled;

 private:
  TillScheduler& inner_;
};

// A hydrated sale queue and the till scheduler on virtual time, with the
// labels of jobs that gave up.
class TillJobsWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  TillJobsWorld() { settle(queue->hydrate(kShop)); }

  template <class T>
  Future<T> settle(Future<T> future) {
    // The future is returned in whatever state it reached, so callers check isDone and hasError or
    // call get.
    testing::advanceWithWorkers(loop, std::chrono::milliseconds(100), 100, [&future] { return future.isDone(); });
    return future;
  }
  Sale store(Sale sale) {
    settle(queue->enqueue(sale)).get();
    return sale;
  }
  Sale current(const Sale& sale) const {
    const SaleRow row = queue->get(sale.id, sale.storeId);
    // A missing bill throws with its id, so a mistyped id does not end in reading through an empty
    // row.
    if (!row) throw std::logic_error("no bill " + sale.id);
    return *row;
  }

  // Declaration order is construction order here: the queue needs the folder, loop, logger and
  // preferences, and the recording scheduler needs impl.
  TempFolder temp;
  ManualScheduler loop;
  MemoryLogger logger;
  MemoryPreferences prefs;
  SaleQueueWorld queues{temp.path()};
  std::unique_ptr<MemorySaleQueue> queue = queues.queue(prefs, loop, logger);
  TillPriorityController priority{loop};
  std::vector<std::string> gaveUp;
  TillSchedulerImpl impl{loop, priority,
                         [this](const std::string& label, std::exception_ptr) { gaveUp.push_back(label); }};
  RecordingTillScheduler scheduler{impl};
};

}  // namespace tamberlo::testing
