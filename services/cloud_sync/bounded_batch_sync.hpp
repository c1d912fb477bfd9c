#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// One upload writes at most this many items per batch, ends its writes this
// long after it started, and falls back to at most this many single writes.
inline constexpr size_t kSyncBatchSize = 400;
inline constexpr std::chrono::milliseconds kSyncBudget{25000};
inline constexpr int kSyncMaxSingleWrites = 20;

template <class Item>
struct BoundedBatchWriters {
  // Whether a failed write is worth retrying item by item (the batch as a
  // whole was refused); any other failure ends the call.
  std::function<bool(const std::exception_ptr&)> fallback;
  std::function<Future<void>(const std::vector<Item>&)> batch;
  std::function<Future<void>(const Item&)> single;
  std::function<std::string(const Item&)> idOf;
};

namespace detail {

// The write, cut at what is left of the call's budget; nothing is started
// once the budget is spent.
inline Future<void> writeUnderBudget(Scheduler& scheduler, std::chrono::milliseconds startedAt,
                                     const std::function<Future<void>()>& write) {
  const auto remaining = kSyncBudget - (scheduler.now() - startedAt);
  if (remaining <= std::chrono::milliseconds::zero()) return Future<void>::failed(TimeoutError("sync budget"));
  Future<void> written;
  try {
    written = write();
  } catch (...) {
    written = Future<void>::error(std::current_exception());
  }
  return withTimeout(scheduler, written, remaining, "sync budget");
}

}  // namespace detail

// Writes the items in batches, in order, within one time budget measured on
// the scheduler's clock, and answers the ids written (also when it stopped
// early): the caller marks exactly those as synced, the rest wait for the
// next run. Failures never escape; they end the loop.
template <class Item>
Future<std::vector<std::string>> boundedBatchSync(Scheduler& scheduler, std::vector<Item> items,
                                                  BoundedBatchWriters<Item> writers) {
  const std::chrono::milliseconds startedAt = scheduler.now();
  const auto budgetSpent = [&scheduler, startedAt] { return scheduler.now() - startedAt >= kSyncBudget; };
  std::vector<std::string> ids;
  int singles = 0;
  for (size_t from = 0; from < items.size(); from += kSyncBatchSize) {
    if (budgetSpent()) break;
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(from + kSyncBatchSize, items.size()));
    const std::vector<Item> chunk(items.begin() + static_cast<std::ptrdiff_t>(from), last);
    std::exception_ptr batchFailure;
    try {
      co_await detail::writeUnderBudget(scheduler, startedAt, [&writers, &chunk] { return writers.batch(chunk); });
    } catch (...) {
      batchFailure = std::current_exception();
    }
    if (!batchFailure) {
      for (const Item& item : chunk) ids.push_back(writers.idOf(item));
      continue;
    }
    if (!writers.fallback(batchFailure)) break;
    bool stopped = false;
    for (const Item& item : chunk) {
      if (singles >= kSyncMaxSingleWrites || budgetSpent()) {
        stopped = true;
        break;
      }
      ++singles;
      std::exception_ptr singleFailure;
      try {
        co_await detail::writeUnderBudget(scheduler, startedAt, [&writers, &item] { return writers.single(item); });
      } catch (...) {
        singleFailure = std::current_exception();
      }
      if (!singleFailure) {
        ids.push_back(writers.idOf(item));
      } else if (!writers.fallback(singleFailure)) {
        stopped = true;
        break;
      }
    }
    if (stopped) break;
  }
  co_return ids;
}

}  // namespace tamberlo
