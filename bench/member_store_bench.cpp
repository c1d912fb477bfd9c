#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "features/till/member_store_holder.hpp"
#include "features/till/till_providers.hpp"
#include "features/till/till_state_operations.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/member_cloud_sync.hpp"
#include "services/catalog/member_store.hpp"
#include "services/catalog/off_loop.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kMembers = 10000;
constexpr int kPointsEventsPerMember = 24;  // two visits a month
constexpr int kCreditEventsPerMember = 4;
constexpr int kSales = 20;
constexpr const char* kShop = "0812223333";

template <class Event>
Event event(const std::string& id, const std::string& memberId, double before, double after, int day) {
  Event e;
  e.id = id;
  e.memberId = memberId;
  e.storeId = kShop;
  e.before = static_cast<decltype(e.before)>(before);
  e.after = static_cast<decltype(e.after)>(after);
  e.createdAt = DateTime::local(2025, 3, 1).add(std::chrono::hours(24 * day));
  e.source = "sale";
  return e;
}

// A year of a shop with 10,000 members: one text per row, or the former
// arrays of every row.
struct Year {
  std::vector<std::pair<std::string, std::string>> rows;
  Json members = Json::array(), points = Json::array(), credit = Json::array();
};

Year aYear() {
  Year year;
  auto add = [&](MemberRowKind kind, Json& list, const std::string& id, Json row) {
    year.rows.emplace_back(MemberRowStore::keyFor(kind, kShop, id), row.dump());
    list.push_back(std::move(row));
  };
  for (int i = 0; i < kMembers; ++i) {
    Member m;
    m.id = "m_" + std::to_string(10000000 + i);
    m.storeId = kShop;
    m.phone = "08" + std::to_string(10000000 + i);
    m.name = "ลูกค้า " + std::to_string(i);
    m.points = kPointsEventsPerMember;
    m.creditBalance = 100;
    m.createdAt = DateTime::local(2025, 3, 1);
    m.updatedAt = DateTime::local(2026, 2, 28);
    add(MemberRowKind::Member, year.members, m.id, m.withBarcode().toJson());
    for (int k = 0; k < kPointsEventsPerMember; ++k) {
      const std::string id = "pe_" + m.id + "_" + std::to_string(k);
      add(MemberRowKind::Points, year.points, id, event<MemberPointsEvent>(id, m.id, k, k + 1, k * 15).toJson());
    }
    for (int k = 0; k < kCreditEventsPerMember; ++k) {
      const std::string id = "ce_" + m.id + "_" + std::to_string(k);
      add(MemberRowKind::Credit, year.credit, id, event<MemberCreditEvent>(id, m.id, 100, 100, k * 90).toJson());
    }
  }
  return year;
}

const Year& theYear() {
  static const Year year = aYear();
  return year;
}

std::unique_ptr<SqlitePreferences> openPreferences(const fs::path& folder, Logger& logger) {
  return std::make_unique<SqlitePreferences>(
      (folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
      std::vector<std::string>{std::string(pref_keys::kMemberRowPrefix), std::string(pref_keys::kMemberPointsRowPrefix),
                               std::string(pref_keys::kMemberCreditRowPrefix)});
}

// One device: its preferences file, markers, the embedded cloud and the
// member store on a timed loop.
struct Device {
  Device(const fs::path& folder, bool onFile, bool withCloud)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope),
        cloud(loop),
        client(cloud),
        retry(loop, logger, scope, [] { return 0.0; }),
        sync(MemberCloudEnvironment{
            .documents = client.documents(),
            .retry = retry,
            .scope = scope,
            .scheduler = loop,
            .clock = clock,
            .logger = logger,
            .cloudAvailable = [] { return true; },
            .ensureAppCheckReady = [] { return Future<bool>::value(true); },
        }),
        preferences(onFile ? std::unique_ptr<Preferences>(openPreferences(folder, logger))
                           : std::make_unique<MemoryPreferences>()),
        withCloud(withCloud),
        owned(std::make_unique<MemberStore>(*preferences, fence, loop, clock, logger, operations(), tail)),
        store_(owned.get()) {}

  MemberCloudOperations operations() {
    return MemberCloudOperations{
        .pull = [this](std::string id) { return sync.pull(id); },
        .push =
            [this](std::string id, Json payload) {
              ++pushesRunning;
              Future<Json> pushed = Future<Json>::failed(StateError("คลาวด์ยังไม่พร้อม"));
              if (withCloud) {
                pushed = sync.push(id, std::move(payload));
              } else {
                // No cloud: the payload is let go off the loop, as the cloud sync does.
                freedOffLoop(loop, std::move(payload));
              }
              pushed.onComplete([this](const Future<Json>&) {
                --pushesRunning;
                ++pushesDone;
              });
              return pushed;
            },
        .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
        .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
    };
  }

  MemberStore& store() { return *store_; }
  StateHolder<std::optional<StoreSession>>& sessionHolder() { return hub ? hub->sessionProvider : session; }
  StateHolder<MemberEventList<MemberPointsEvent>>& pointsHolder() {
    return hub ? hub->memberPointsHistoryProvider : pointsHistory;
  }

  // The till's holder takes the store and publishes the session shop's
  // lists on every change of it.
  void holdForTill() {
    holder = std::make_unique<MemberStoreHolder>(
        std::move(owned),
        MemberStoreHolder::Targets{.session = session,
                                   .members = members,
                                   .pointsHistory = pointsHistory,
                                   .creditHistory = creditHistory},
        [](const std::string&, std::function<void(bool)>, std::function<void(std::exception_ptr)>) {
          return Subscription();
        },
        loop, logger);
  }

  // The whole till: its hub owns the store and the holder, and the sale
  // changes points and credit through the till's own operations.
  void tillHub() {
    owned.reset();
    hub = std::make_unique<TillProviders>(*preferences, fence, loop, clock, logger);
    hub->useMemberCloud(MemberCloudHookup{
        .operations = operations(),
        .watchPending = [](const std::string&, std::function<void(bool)>,
                           std::function<void(std::exception_ptr)>) { return Subscription(); }});
    store_ = &hub->memberStoreProvider();
    access = std::make_unique<TillStateAccess>(TillStateAccess{
        .hub = *hub, .cart = {}, .clock = clock, .logger = logger, .clearShopSession = nullptr});
  }

  bench::TimedLoop loop;
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 2, 9, 0, 0)};
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
  EmbeddedCloudStore cloud;
  EmbeddedCloudClient client;
  CloudRetry retry;
  MemberCloudSync sync;
  std::unique_ptr<Preferences> preferences;
  bool withCloud;
  int pushesRunning = 0;
  int pushesDone = 0;
  MemberWriteTail tail;
  std::unique_ptr<MemberStore> owned;
  MemberStore* store_;
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<std::vector<Member>> members;
  StateHolder<MemberEventList<MemberPointsEvent>> pointsHistory;
  StateHolder<MemberEventList<MemberCreditEvent>> creditHistory;
  std::unique_ptr<MemberStoreHolder> holder;
  std::unique_ptr<TillProviders> hub;
  std::unique_ptr<TillStateAccess> access;
};

// The longer of two turns.
bench::LoopTurn longer(bench::LoopTurn a, bench::LoopTurn b) { return b.wallMs > a.wallMs ? b : a; }

// "12.3 ms (CPU 11.9 ms, in <task>)": the task's name cut short.
std::string turnText(const bench::LoopTurn& turn) {
  constexpr size_t kNameShown = 200;
  std::string task = turn.task.size() > kNameShown ? turn.task.substr(0, kNameShown) + "…" : turn.task;
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.1f ms (CPU %.1f ms", turn.wallMs, turn.cpuMs);
  return std::string(figures) + ", in " + task + ")";
}

struct Folder {
  Folder() : path(fs::temp_directory_path() / ("tamberlo_member_bench_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

// Who makes the sale's changes: the store alone, the store with the till's
// holder publishing, or the till's own operations on its hub.
enum class Till { None, Holder, Operations };

// The longest stretch of the loop while the store stores one sale's point
// and credit changes of a member (and, with the cloud, pushes them).
void memberSales(benchmark::State& state, bool onFile, bool withCloud, Till till, const char* what) {
  const bool withHolder = till != Till::None;
  for (auto _ : state) {
    Folder folder;
    if (onFile) {
      MemoryLogger logger;
      openPreferences(folder.path, logger)->setStrings(theYear().rows);
    }
    Device device(folder.path, onFile, withCloud);
    if (!onFile) device.preferences->setStrings(theYear().rows);
    if (till == Till::Holder) device.holdForTill();
    if (till == Till::Operations) device.tillHub();
    auto hydrated = device.store().hydrate();
    device.loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::minutes(5));
    const bench::LoopTurn hydrateTurn = device.loop.takeLongestTurn();
    if (device.store().forStore(kShop).size() != static_cast<size_t>(kMembers)) {
      state.SkipWithError("hydration failed");
      break;
    }
    bench::LoopTurn pullTurn;
    if (withHolder) {
      // Signing in publishes the shop's lists and pulls at once, as the
      // 30 s refresh does.
      device.loop.measure([&] {
        device.sessionHolder().set(StoreSession{.storeId = kShop, .staffId = "st_1", .staffName = "แก้ว"});
      });
      device.loop.runUntil([&] { return device.store().lastSyncResult().has_value(); }, std::chrono::minutes(5));
      device.loop.runUntilIdle();
      pullTurn = device.loop.takeLongestTurn();
    }
    bench::LoopTurn longest;
    double totalMs = 0;
    for (int sale = 0; sale < kSales; ++sale) {
      const Member member = device.store().forStore(kShop)[static_cast<size_t>(sale * 487 % kMembers)];
      const auto points = event<MemberPointsEvent>("pe_bench_" + std::to_string(sale), member.id, member.points,
                                                   member.points + 5, 366);
      const auto credit = event<MemberCreditEvent>("ce_bench_" + std::to_string(sale), member.id,
                                                   member.creditBalance, member.creditBalance - 20, 366);
      device.loop.takeLongestTurn();
      const auto start = std::chrono::steady_clock::now();
      std::optional<Future<void>> first, second;
      if (till == Till::Operations) {
        // The operations start the store's writes without waiting; the sale
        // is done when a mark queued behind them is written and its last
        // push has ended.
        const int pushes = device.pushesDone;
        device.loop.measure([&] {
          adjustMemberPoints(*device.access, member.id, member.points + 5, "", "sale");
          adjustMemberCredit(*device.access, member.id, member.creditBalance - 20, "", "redeem");
        });
        second = MemberWriteTail::process().chain().run<void>([] { return Future<void>::done(); });
        device.loop.runUntil(
            [&] { return second->isDone() && device.pushesDone > pushes && device.pushesRunning == 0; },
            std::chrono::minutes(5));
      } else {
        device.loop.measure([&] {
          first = device.store().upsertMember(member.copyWith({.points = member.points + 5}), points, std::nullopt);
          second = device.store().upsertMember(
              member.copyWith({.points = member.points + 5, .creditBalance = member.creditBalance - 20}),
              std::nullopt, credit);
        });
        device.loop.runUntil([&] { return first->isDone() && second->isDone(); }, std::chrono::minutes(5));
      }
      device.loop.runUntilIdle();
      totalMs += Ms(std::chrono::steady_clock::now() - start).count();
      longest = longer(longest, device.loop.takeLongestTurn());
      if (!second->isDone() || second->hasError()) {
        state.SkipWithError("sale not stored");
        break;
      }
    }
    std::printf("member sale (points and credit) with %d members and a year of histories, %s: longest loop "
                "stretch %s (target 16 ms), %.0f ms a sale; hydration's longest stretch %s\n",
                kMembers, what, turnText(longest).c_str(), totalMs / kSales, turnText(hydrateTurn).c_str());
    if (withHolder) {
      const size_t events = theYear().points.size() + kSales;
      const bool published = device.loop.runUntil([&] { return device.pointsHolder().value().size() == events; },
                                                   std::chrono::minutes(1));
      std::printf("  the pull at sign-in: longest loop stretch %s (target 16 ms)%s; last result: %s\n",
                  turnText(pullTurn).c_str(),
                  published ? "" : " (HISTORY NOT PUBLISHED)",
                  device.store().lastSyncResult() ? device.store().lastSyncResult()->message.c_str() : "none");
    }
    state.counters["longest_ms"] = longest.wallMs;
    state.counters["longest_cpu_ms"] = longest.cpuMs;
    if (withHolder) state.counters["pull_longest_ms"] = pullTurn.wallMs;
  }
}

// The store's own work: preferences in memory, the push refused at once.
void BM_MemberSaleInMemory(benchmark::State& state) {
  memberSales(state, false, false, Till::None, "preferences in memory, no cloud");
}
BENCHMARK(BM_MemberSaleInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// With the preferences file, whose every commit is synced to disk.
void BM_MemberSaleOnFile(benchmark::State& state) {
  memberSales(state, true, false, Till::None, "preferences file, no cloud");
}
BENCHMARK(BM_MemberSaleOnFile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemberSaleWriteAndPush(benchmark::State& state) {
  memberSales(state, true, true, Till::None, "preferences file and embedded cloud");
}
BENCHMARK(BM_MemberSaleWriteAndPush)->Iterations(1)->Unit(benchmark::kMillisecond);

// As the till runs it: the holder publishes the shop's lists after every
// change and pulls at sign-in.
void BM_MemberSaleAtTheTill(benchmark::State& state) {
  memberSales(state, true, true, Till::Holder, "preferences file, embedded cloud and the till's holder");
}
BENCHMARK(BM_MemberSaleAtTheTill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The till's own steps: its point and credit operations update the till's
// lists at once and start the store's write.
void BM_MemberSaleThroughTheTillsOperations(benchmark::State& state) {
  memberSales(state, true, true, Till::Operations, "the till's point and credit operations on its hub");
}
BENCHMARK(BM_MemberSaleThroughTheTillsOperations)->Iterations(1)->Unit(benchmark::kMillisecond);

// A device whose members are still in the former arrays: the first start
// moves them into rows.
void BM_MemberArraysMoveIntoRows(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    {
      MemoryLogger logger;
      auto preferences = openPreferences(folder.path, logger);
      preferences->setString(pref_keys::kMembers, theYear().members.dump());
      preferences->setString(pref_keys::kMemberPointsHistory, theYear().points.dump());
      preferences->setString(pref_keys::kMemberCreditHistory, theYear().credit.dump());
    }
    Device device(folder.path, true, false);
    const auto start = std::chrono::steady_clock::now();
    auto hydrated = device.store().hydrate();
    device.loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::minutes(10));
    const double ms = Ms(std::chrono::steady_clock::now() - start).count();
    const bool moved = device.store().history().size() == theYear().points.size() &&
                       !device.preferences->containsKey(pref_keys::kMemberPointsHistory);
    std::printf("former member arrays (%d members, %zu events) moved into rows: %.0f ms, longest stretch %.1f ms%s\n",
                kMembers, theYear().points.size() + theYear().credit.size(), ms, device.loop.longestMs(),
                moved ? "" : " (NOT MOVED)");
    state.counters["move_ms"] = ms;
  }
}
BENCHMARK(BM_MemberArraysMoveIntoRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
