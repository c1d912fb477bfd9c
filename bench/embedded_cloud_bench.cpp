#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/heap_megabytes.hpp"
#include "bench/support/timed_loop.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "tests/support/cloud_sync_world.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 10000;
constexpr int kBatchWrites = 500;
constexpr int kReceipts = 100000;
constexpr int kReportPage = 500;
constexpr const char* kShop = "0812223333";

CloudMap memberFields(int i, int64_t points) {
  return CloudMap{{"id", CloudValue("m_" + std::to_string(10000000 + i))},
                  {"phone", CloudValue("08" + std::to_string(10000000 + i))},
                  {"name", CloudValue("ลูกค้า " + std::to_string(i))},
                  {"points", CloudValue(points)}};
}

// The shop's member document as a push writes it: every member in one
// list, just under the document size limit at 10,000 members.
CloudMap memberDocument(int64_t points) {
  CloudArray members;
  members.reserve(kMembers);
  for (int i = 0; i < kMembers; ++i) members.emplace_back(memberFields(i, points));
  return CloudMap{{"storeId", CloudValue(std::string(kShop))},
                  {"schema", CloudValue(std::string("members_v1"))},
                  {"members", CloudValue(std::move(members))}};
}

// The embedded cloud on its file, as the app opens it (its SQLite work on
// its worker), on a timed loop.
struct Cloud {
  explicit Cloud(EmbeddedStoreThread thread = EmbeddedStoreThread::Worker)
      : folder(fs::temp_directory_path() / ("tamberlo_cloud_bench_" + std::to_string(::getpid()))),
        store(loop, (prepared(folder) / "cloud.sqlite").string(), thread),
        client(store) {}
  ~Cloud() { fs::remove_all(folder); }

  static const fs::path& prepared(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }

  // Runs `start` as a turn, then the loop until `future` is done; answers
  // the longest turn, or skips the benchmark when the call failed.
  template <class T>
  bench::LoopTurn longestUntilDone(benchmark::State& state, const std::function<Future<T>()>& start) {
    loop.takeLongestTurn();
    loop.takeLongTurns();
    loop.keepTurnsOver(16);
    std::optional<Future<T>> done;
    loop.measure([&] { done = start(); });
    loop.runUntil([&] { return done->isDone(); }, std::chrono::minutes(5));
    loop.runUntilIdle();
    if (!done->isDone() || done->hasError()) state.SkipWithError("the cloud call failed");
    return loop.takeLongestTurn();
  }

  bench::TimedLoop loop;
  fs::path folder;
  EmbeddedCloudStore store;
  EmbeddedCloudClient client;
};

// The longest turn, and every turn over the target in order: which step of
// the call holds the loop.
void report(benchmark::State& state, Cloud& cloud, const char* what, const bench::LoopTurn& turn) {
  std::printf("%s at %d members: longest loop turn %.1f ms (CPU %.1f ms; target 16 ms)\n", what, kMembers, turn.wallMs,
              turn.cpuMs);
  for (const auto& over : cloud.loop.takeLongTurns()) {
    std::printf("  turn over 16 ms: %.1f ms (CPU %.1f ms) in %.110s\n", over.wallMs, over.cpuMs, over.task.c_str());
  }
  state.counters["longest_ms"] = turn.wallMs;
  state.counters["longest_cpu_ms"] = turn.cpuMs;
}

// A member push: a transaction reads the shop's member document and sets
// it back merged.
void BM_CloudMemberPush(benchmark::State& state) {
  for (auto _ : state) {
    Cloud cloud;
    const DocumentPath path = CollectionPath("members").doc(kShop);
    cloud.store.commit({WriteOperation::set(path, memberDocument(1), {})});
    // The push merges off the loop; the body only hands the merge over.
    const CloudMap merged = memberDocument(2);
    const bench::LoopTurn turn = cloud.longestUntilDone<CloudValue>(state, [&] {
      return cloud.client.documents().runTransaction([path, &merged](Transaction& transaction) -> Future<CloudValue> {
        DocumentSnapshot snapshot = co_await transaction.get(path);
        if (!snapshot.exists) throw CloudException(cloud_code::kNotFound, "no member document");
        transaction.set(path, merged, SetOptions{.merge = true});
        co_return CloudValue();
      });
    });
    report(state, cloud, "member push (one transaction over the member document)", turn);
  }
}
BENCHMARK(BM_CloudMemberPush)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudMemberPush/iterations:1",
                      .label = "embedded cloud member push, 10,000 members: longest turn", .counter = "longest_ms",
                      .target = 16, .unit = "ms");

// A batch of the most writes a commit takes, into a collection of 10,000
// member documents.
void BM_CloudBatchOf500(benchmark::State& state) {
  for (auto _ : state) {
    Cloud cloud;
    const CollectionPath members("shops/" + std::string(kShop) + "/members");
    for (int from = 0; from < kMembers; from += kBatchWrites) {
      std::vector<WriteOperation> writes;
      for (int i = from; i < from + kBatchWrites; ++i) {
        writes.push_back(WriteOperation::set(members.doc("m_" + std::to_string(i)), memberFields(i, 1), {}));
      }
      cloud.store.commit(writes);
    }
    // Collected before: only the commit is timed.
    WriteBatch batch = cloud.client.documents().batch();
    for (int i = 0; i < kBatchWrites; ++i) {
      batch.set(members.doc("m_" + std::to_string(i * (kMembers / kBatchWrites))), memberFields(i, 2),
                SetOptions{.merge = true});
    }
    const bench::LoopTurn turn = cloud.longestUntilDone<void>(state, [&] { return batch.commit(); });
    report(state, cloud, "batch of 500 writes into the member collection", turn);
  }
}
BENCHMARK(BM_CloudBatchOf500)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudBatchOf500/iterations:1",
                      .label = "embedded cloud batch of 500, 10,000 members: longest turn", .counter = "longest_ms",
                      .target = 16, .unit = "ms");

// Of every thread: the loop's and the store's worker's together.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct ReadFigures {
  double seconds = 0;
  double longestMs = 0;
};

// One read of the whole history, timed: wall time, the loop's and the
// process's CPU, the longest turn and what the heap grew by while the
// answer is held (for a bare read, the reading client's cache: SQLite's
// page cache is full before).
template <class T>
ReadFigures timedRead(benchmark::State& state, Cloud& cloud, const char* what,
                      const std::function<Future<T>()>& start) {
  const double heapBefore = bench::heapMegabytes();
  const auto began = std::chrono::steady_clock::now();
  cloud.loop.takeBusyCpuMs();
  const double processCpuStart = processCpuSeconds();
  const bench::LoopTurn turn = cloud.longestUntilDone<T>(state, start);
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
  std::printf("%s of %d receipts: %.2f s (target 5 s); CPU: the loop's %.2f s, the process's %.2f s\n", what, kReceipts,
              spent.count(), cloud.loop.takeBusyCpuMs() / 1000, processCpuSeconds() - processCpuStart);
  std::printf("%s: longest loop turn %.1f ms (CPU %.1f ms; target 16 ms)\n", what, turn.wallMs, turn.cpuMs);
  for (const auto& over : cloud.loop.takeLongTurns()) {
    std::printf("  turn over 16 ms: %.1f ms (CPU %.1f ms) in %.110s\n", over.wallMs, over.cpuMs, over.task.c_str());
  }
  std::printf("%s: the heap grew by %.0f MB while the answer is held\n", what, bench::heapMegabytes() - heapBefore);
  return {.seconds = spent.count(), .longestMs = turn.wallMs};
}

// A year of receipts as the sale upload stores them, ten minutes apart.
void storeReceipts(EmbeddedCloudStore& store, const CollectionPath& receipts) {
  const DateTime first = DateTime::utc(2025, 3, 1, 1);
  for (int from = 0; from < kReceipts; from += kBatchWrites) {
    std::vector<WriteOperation> writes;
    for (int i = from; i < from + kBatchWrites; ++i) {
      Sale sale = bench::benchSale("s_" + std::to_string(1000000 + i), "R" + std::to_string(1000000 + i));
      sale.createdAt = first.add(std::chrono::minutes(5 * i));
      auto json = sale.toJson();
      json["cloudSynced"] = true;
      writes.push_back(WriteOperation::set(receipts.doc(sale.id), cloudMapFromJson(json), {.merge = true}));
    }
    store.commit(writes);
  }
}

// Every page of the whole history, newest first, as the report load asks
// for them: each page after the last document of the one before.
Future<int> readWholeHistory(CloudDocuments& documents, const CollectionPath& receipts) {
  const Query newest = Query(receipts).orderBy(FieldPath("createdAt"), SortDirection::Descending).limit(kReportPage);
  int read = 0;
  std::optional<DocumentSnapshot> cursor;
  while (true) {
    const Query page = cursor ? newest.startAfter(*cursor) : newest;
    // Held, so that the answer is read where it is, as a caller may.
    const Future<QuerySnapshot> asked = documents.query(page, ReadSource::Server);
    const QuerySnapshot& answer = co_await asked;
    read += static_cast<int>(answer.docs.size());
    if (answer.docs.size() < static_cast<size_t>(kReportPage)) co_return read;
    cursor = answer.docs.back();
  }
}

// The whole history twice, after the first ordered query has built the
// createdAt index. Argument 1: the store's work on its worker, as in the
// program; 0: on the loop.
void BM_CloudWholeHistoryRead(benchmark::State& state) {
  for (auto _ : state) {
    Cloud cloud(state.range(0) ? EmbeddedStoreThread::Worker : EmbeddedStoreThread::Loop);
    if (state.range(0) == 0) std::printf("(the store's work on the loop)\n");
    const CollectionPath receipts("shopSales/" + std::string(kShop) + "/receipts");
    storeReceipts(cloud.store, receipts);
    // The collection's first ordered query builds the index.
    const auto building = std::chrono::steady_clock::now();
    const bench::LoopTurn buildTurn = cloud.longestUntilDone<QuerySnapshot>(state, [&] {
      return cloud.client.documents().query(
          Query(receipts).orderBy(FieldPath("createdAt"), SortDirection::Descending).limit(1), ReadSource::Server);
    });
    const std::chrono::duration<double> built = std::chrono::steady_clock::now() - building;
    std::printf("building the createdAt index over %d receipts: %.2f s, longest loop turn %.1f ms\n", kReceipts,
                built.count(), buildTurn.wallMs);
    cloud.loop.takeLongTurns();
    for (const char* what : {"first whole-history read", "whole-history read"}) {
      std::optional<Future<int>> read;
      const ReadFigures figures = timedRead<int>(state, cloud, what, [&] {
        read = readWholeHistory(cloud.client.documents(), receipts);
        return *read;
      });
      if (read->isDone() && !read->hasError() && read->get() != kReceipts) state.SkipWithError("receipts missing");
      const bool repeat = std::string(what) == "whole-history read";
      state.counters[repeat ? "read_s" : "first_read_s"] = figures.seconds;
      state.counters[repeat ? "longest_ms" : "first_longest_ms"] = figures.longestMs;
    }
  }
}
BENCHMARK(BM_CloudWholeHistoryRead)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudWholeHistoryRead/1/iterations:1",
                      .label = "embedded cloud whole-history read, 100,000 receipts, first", .counter = "first_read_s",
                      .target = 5, .unit = "s");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudWholeHistoryRead/1/iterations:1",
                      .label = "embedded cloud whole-history read, 100,000 receipts", .counter = "read_s", .target = 5,
                      .unit = "s");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudWholeHistoryRead/1/iterations:1",
                      .label = "embedded cloud whole-history read, first: longest turn", .counter = "first_longest_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_CloudWholeHistoryRead/1/iterations:1",
                      .label = "embedded cloud whole-history read: longest turn", .counter = "longest_ms", .target = 16,
                      .unit = "ms");

// The report load's whole history: every page through the sale sync, each
// receipt turned into a sale, read by a till that has not read them before,
// then again. The collection's index is built before.
void BM_ReportsWholeHistoryRead(benchmark::State& state) {
  for (auto _ : state) {
    Cloud cloud;
    const CollectionPath receipts("shopSales/" + std::string(kShop) + "/receipts");
    storeReceipts(cloud.store, receipts);
    cloud.longestUntilDone<QuerySnapshot>(state, [&] {
      return cloud.client.documents().query(
          Query(receipts).orderBy(FieldPath("createdAt"), SortDirection::Descending).limit(1), ReadSource::Server);
    });
    MemoryLogger logger;
    FixedClock clock{DateTime::local(2026, 3, 1, 10, 0, 0)};
    testing::CloudTill till(cloud.loop, cloud.store, clock, logger, cloud.folder / "till");
    SaleCloudSync sync(till.services(), [](const Sale&) { return Future<void>::done(); });
    for (const char* what : {"first report read", "report read"}) {
      const double heapBefore = bench::heapMegabytes();
      std::optional<Future<std::vector<Sale>>> read;
      const ReadFigures figures = timedRead<std::vector<Sale>>(state, cloud, what, [&] {
        read = sync.pullAllForReports(kShop);
        return *read;
      });
      if (read->isDone() && !read->hasError() && read->get().size() != static_cast<size_t>(kReceipts)) {
        state.SkipWithError("sales missing");
      }
      // What is freed off the loop is gone before the heap is read.
      read.reset();
      waitForBackgroundWork(&cloud.loop);
      cloud.loop.runUntilIdle();
      std::printf("%s: the heap holds %.0f MB more once the sales are dropped (the till's cache)\n", what,
                  bench::heapMegabytes() - heapBefore);
      const bool repeat = std::string(what) == "report read";
      state.counters[repeat ? "read_s" : "first_read_s"] = figures.seconds;
      state.counters[repeat ? "longest_ms" : "first_longest_ms"] = figures.longestMs;
    }
  }
}
BENCHMARK(BM_ReportsWholeHistoryRead)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReportsWholeHistoryRead/iterations:1",
                      .label = "report whole-history read through the sale sync, 100,000 receipts, first",
                      .counter = "first_read_s", .target = 5, .unit = "s");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReportsWholeHistoryRead/iterations:1",
                      .label = "report whole-history read through the sale sync, first: longest turn",
                      .counter = "first_longest_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReportsWholeHistoryRead/iterations:1",
                      .label = "report whole-history read through the sale sync, 100,000 receipts", .counter = "read_s",
                      .target = 5, .unit = "s");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReportsWholeHistoryRead/iterations:1",
                      .label = "report whole-history read through the sale sync: longest turn", .counter = "longest_ms",
                      .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
