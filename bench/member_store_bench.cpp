#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/shop_services_composition.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "features/hub/member_store_holder.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/members/member_cloud_sync.hpp"
#include "services/members/member_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kSales = 20;
constexpr const char* kShop = "0812223333";

// A shop's members and a year of their histories.
struct Shape {
  int members;
  int pointsEventsPerMember;
  int creditEventsPerMember;
};
// 10,000 members, two visits a month.
constexpr Shape kLargeShop{.members = 10000, .pointsEventsPerMember = 24, .creditEventsPerMember = 4};
// Small enough for its member document to be sent.
constexpr Shape kSmallShop{.members = 300, .pointsEventsPerMember = 3, .creditEventsPerMember = 1};

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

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

// A year of a shop: one text per row, or the former arrays of every row.
struct Year {
  std::vector<std::pair<std::string, std::string>> rows;
  Json members = Json::array(), points = Json::array(), credit = Json::array();
};

Year aYear(const Shape& shape) {
  Year year;
  auto add = [&](MemberRowKind kind, Json& list, const std::string& id, Json row) {
    year.rows.emplace_back(MemberRowStore::keyFor(kind, kShop, id), row.dump());
    list.push_back(std::move(row));
  };
  for (int i = 0; i < shape.members; ++i) {
    Member m;
    m.id = "m_" + std::to_string(10000000 + i);
    m.storeId = kShop;
    m.phone = "08" + std::to_string(10000000 + i);
    m.name = "ลูกค้า " + std::to_string(i);
    m.points = shape.pointsEventsPerMember;
    m.creditBalance = 100;
    m.createdAt = DateTime::local(2025, 3, 1);
    m.updatedAt = DateTime::local(2026, 2, 28);
    add(MemberRowKind::Member, year.members, m.id, m.withBarcode().toJson());
    for (int k = 0; k < shape.pointsEventsPerMember; ++k) {
      const std::string id = "pe_" + m.id + "_" + std::to_string(k);
      add(MemberRowKind::Points, year.points, id, event<MemberPointsEvent>(id, m.id, k, k + 1, k * 15).toJson());
    }
    for (int k = 0; k < shape.creditEventsPerMember; ++k) {
      const std::string id = "ce_" + m.id + "_" + std::to_string(k);
      add(MemberRowKind::Credit, year.credit, id, event<MemberCreditEvent>(id, m.id, 100, 100, k * 90).toJson());
    }
  }
  return year;
}

const Year& yearOf(const Shape& shape) {
  static std::map<int, Year> years;
  auto found = years.find(shape.members);
  if (found == years.end()) found = years.emplace(shape.members, aYear(shape)).first;
  return found->second;
}

const Year& theYear() { return yearOf(kLargeShop); }

std::unique_ptr<SqlitePreferences> openPreferences(const fs::path& folder, Logger& logger) {
  return std::make_unique<SqlitePreferences>((folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
                                             pref_keys::storeHeldRowPrefixes());
}

// The cloud as the shop sees it: none configured, configured but the shop
// is kept on this device only, or the embedded cloud.
enum class Cloud { None, DeviceOnly, Embedded };

// One device: its preferences file, markers, the embedded cloud and the
// member store on a timed loop.
struct Device {
  Device(const fs::path& folder, bool onFile, Cloud cloudKind)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope),
        // The program's store answers from its own thread.
        cloud(loop, ":memory:", EmbeddedStoreThread::Worker),
        client(cloud),
        retry(loop, logger, scope, [] { return 0.0; }),
        sync(MemberCloudEnvironment{
            .documents = client.documents(),
            .retry = retry,
            .scope = scope,
            .scheduler = loop,
            .clock = clock,
            .logger = logger,
            .cloudAvailable = [cloudKind] { return cloudKind != Cloud::None; },
            .ensureAppCheckReady = [] { return Future<bool>::value(true); },
        }),
        preferences(onFile ? std::unique_ptr<Preferences>(openPreferences(folder, logger))
                           : std::make_unique<MemoryPreferences>()),
        cloudKind(cloudKind),
        owned(std::make_unique<MemberStore>(*preferences, fence, loop, clock, logger, operations(), tail)),
        store_(owned.get()) {}

  // Each payload the store builds for a push is handed to the cloud, so the
  // pushes started count the payloads built.
  MemberCloudOperations operations() {
    return MemberCloudOperations{
        .ready =
            [this](std::string id) {
              ++readyAsked;
              Future<void> ready = sync.requireReady(id);
              ready.onComplete([this](const Future<void>&) { --readyAsked; });
              return ready;
            },
        .pull = [this](std::string id) { return sync.pull(id); },
        .push =
            [this](std::string id, Json payload) {
              ++pushesStarted;
              ++pushesRunning;
              Future<Json> pushed = sync.push(id, std::move(payload));
              pushed.onComplete([this](const Future<Json>&) { --pushesRunning; });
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
        MemberStoreHolder::Targets{
            .session = session, .members = members, .pointsHistory = pointsHistory, .creditHistory = creditHistory},
        [](const std::string&, std::function<void(bool)>, std::function<void(std::exception_ptr)>) {
          return Subscription();
        },
        loop, logger);
  }

  // The whole till: its hub owns the store and the holder, and the sale
  // changes points and credit through the till's own operations.
  void tillHub() {
    owned.reset();
    hub = std::make_unique<ShopServicesComposition>(*preferences, fence, loop, clock, logger);
    hub->useMemberCloud(
        MemberCloudHookup{.operations = operations(),
                          .watchPending = [](const std::string&, std::function<void(bool)>,
                                             std::function<void(std::exception_ptr)>) { return Subscription(); }});
    store_ = &hub->memberStoreProvider();
    access = std::make_unique<TillStateAccess>(
        TillStateAccess{.shared = *hub,
                        .memberStore = [this]() -> MemberStore& { return hub->memberStoreProvider(); },
                        .serviceContacts = nullptr,
                        .cart = {},
                        .clock = clock,
                        .logger = logger,
                        .clearShopSession = nullptr});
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
  Cloud cloudKind;
  int readyAsked = 0;
  int pushesStarted = 0;
  int pushesRunning = 0;
  MemberWriteTail tail;
  std::unique_ptr<MemberStore> owned;
  MemberStore* store_;
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<std::vector<Member>> members;
  StateHolder<MemberEventList<MemberPointsEvent>> pointsHistory;
  StateHolder<MemberEventList<MemberCreditEvent>> creditHistory;
  std::unique_ptr<MemberStoreHolder> holder;
  std::unique_ptr<ShopServicesComposition> hub;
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

// Runs the loop until `done`. While a push of the shop waits out its
// debounce or runs, virtual time moves on in small steps; otherwise it
// stands, so the holder's 30 s refresh does not come between the sales.
bool settle(Device& device, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    device.loop.runUntil(done, std::chrono::milliseconds(1));
    if (!done() && device.store().pushPending(kShop)) device.loop.advance(std::chrono::milliseconds(10));
  }
  return true;
}

struct SaleSetup {
  bool onFile;
  Cloud cloud;
  Till till;
  const char* what;
  Shape shape = kLargeShop;
};

// Per member sale: wall time from the writes to stored, the process's CPU
// time (every thread) until the sale is stored and its push has ended, the
// payloads built for pushes, and the longest stretch of the loop.
void memberSales(benchmark::State& state, const SaleSetup& setup) {
  const bool withHolder = setup.till != Till::None;
  const Year& year = yearOf(setup.shape);
  for (auto _ : state) {
    Folder folder;
    if (setup.onFile) {
      MemoryLogger logger;
      openPreferences(folder.path, logger)->setStrings(year.rows);
    }
    Device device(folder.path, setup.onFile, setup.cloud);
    if (!setup.onFile) device.preferences->setStrings(year.rows);
    if (setup.cloud == Cloud::DeviceOnly) {
      auto installed = device.scope.installForNewAccount(kShop);
      device.loop.runUntil([&] { return installed.isDone(); });
    }
    if (setup.till == Till::Holder) device.holdForTill();
    if (setup.till == Till::Operations) device.tillHub();
    MemberWriteTail& tail = setup.till == Till::Operations ? device.hub->memberWriteTail() : device.tail;
    auto hydrated = device.store().hydrate();
    device.loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::minutes(5));
    const bench::LoopTurn hydrateTurn = device.loop.takeLongestTurn();
    if (device.store().forStore(kShop).size() != static_cast<size_t>(setup.shape.members)) {
      state.SkipWithError("hydration failed");
      break;
    }
    bench::LoopTurn pullTurn;
    if (withHolder) {
      // Signing in publishes the shop's lists and pulls at once, as the
      // 30 s refresh does.
      device.loop.measure(
          [&] { device.sessionHolder().set(StoreSession{.storeId = kShop, .staffId = "st_1", .staffName = "แก้ว"}); });
      settle(device, [&] { return device.store().lastSyncResult().has_value() && !device.store().pushPending(kShop); });
      device.loop.runUntilIdle();
      pullTurn = device.loop.takeLongestTurn();
    }
    bench::LoopTurn longest;
    double storedMs = 0;
    double cpuMs = 0;
    const int payloadsBefore = device.pushesStarted;
    for (int sale = 0; sale < kSales; ++sale) {
      const Member member = device.store().forStore(kShop)[static_cast<size_t>(sale * 487 % setup.shape.members)];
      const auto points = event<MemberPointsEvent>("pe_bench_" + std::to_string(sale), member.id, member.points,
                                                   member.points + 5, 366);
      const auto credit = event<MemberCreditEvent>("ce_bench_" + std::to_string(sale), member.id, member.creditBalance,
                                                   member.creditBalance - 20, 366);
      device.loop.takeLongestTurn();
      const double cpuStart = processCpuMs();
      const auto start = std::chrono::steady_clock::now();
      std::optional<Future<void>> first, second;
      device.loop.measure([&] {
        if (setup.till == Till::Operations) {
          // The operations start the store's writes without waiting.
          adjustMemberPoints(*device.access, member.id, member.points + 5, "", "sale");
          adjustMemberCredit(*device.access, member.id, member.creditBalance - 20, "", "redeem");
        } else {
          first = device.store().upsertMember(member.copyWith({.points = member.points + 5}), points, std::nullopt);
          second = device.store().upsertMember(
              member.copyWith({.points = member.points + 5, .creditBalance = member.creditBalance - 20}), std::nullopt,
              credit);
        }
      });
      // Stored once a mark queued behind the sale's writes is written.
      Future<void> mark = tail.chain().run<void>([] { return Future<void>::done(); });
      auto storedAt = std::make_shared<std::chrono::steady_clock::time_point>();
      mark.onComplete([storedAt](const Future<void>&) { *storedAt = std::chrono::steady_clock::now(); });
      const bool ended = settle(device, [&] {
        return mark.isDone() && (!first || first->isDone()) && (!second || second->isDone()) &&
               device.readyAsked == 0 && !device.store().pushPending(kShop);
      });
      device.loop.runUntilIdle();
      cpuMs += processCpuMs() - cpuStart;
      storedMs += Ms(*storedAt - start).count();
      longest = longer(longest, device.loop.takeLongestTurn());
      if (!ended || (second && second->hasError())) {
        state.SkipWithError("sale not stored");
        break;
      }
    }
    const int payloads = device.pushesStarted - payloadsBefore;
    std::printf(
        "member sale (points and credit) with %d members and a year of histories, %s:\n"
        "  %.1f ms wall to stored, %.1f ms CPU (all threads, to stored and pushed) a sale%s; %d payloads "
        "built for %d sales (one a debounce); longest loop stretch %s (target 16 ms); hydration's longest "
        "stretch %s\n",
        setup.shape.members, setup.what, storedMs / kSales, cpuMs / kSales,
        setup.cloud == Cloud::Embedded ? "" : " (targets without a push: 50 ms wall, 20 ms CPU)", payloads, kSales,
        turnText(longest).c_str(), turnText(hydrateTurn).c_str());
    if (const auto& result = device.store().lastSyncResult()) {
      std::printf("  last sync result: %s\n", result->ok ? "ok" : result->message.c_str());
    }
    if (withHolder) {
      const size_t events = year.points.size() + kSales;
      const bool published =
          device.loop.runUntil([&] { return device.pointsHolder().value().size() == events; }, std::chrono::minutes(1));
      std::printf("  the pull at sign-in: longest loop stretch %s (target 16 ms)%s\n", turnText(pullTurn).c_str(),
                  published ? "" : " (HISTORY NOT PUBLISHED)");
    }
    state.counters["stored_ms"] = storedMs / kSales;
    state.counters["cpu_ms"] = cpuMs / kSales;
    state.counters["payloads"] = payloads;
    state.counters["longest_ms"] = longest.wallMs;
    state.counters["longest_cpu_ms"] = longest.cpuMs;
    if (withHolder) state.counters["pull_longest_ms"] = pullTurn.wallMs;
  }
}

// The store's own work: preferences in memory, no cloud configured.
void BM_MemberSaleInMemory(benchmark::State& state) {
  memberSales(state,
              {.onFile = false, .cloud = Cloud::None, .till = Till::None, .what = "preferences in memory, no cloud"});
}
BENCHMARK(BM_MemberSaleInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// With the preferences file, whose every commit is synced to disk.
void BM_MemberSaleOnFile(benchmark::State& state) {
  memberSales(state, {.onFile = true, .cloud = Cloud::None, .till = Till::None, .what = "preferences file, no cloud"});
}
BENCHMARK(BM_MemberSaleOnFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shop kept on this device only, with a cloud configured: the store asks
// before it builds anything.
void BM_MemberSaleDeviceOnlyShop(benchmark::State& state) {
  memberSales(state, {.onFile = true,
                      .cloud = Cloud::DeviceOnly,
                      .till = Till::None,
                      .what = "preferences file, a shop kept on this device"});
}
BENCHMARK(BM_MemberSaleDeviceOnlyShop)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same shop sold to through the till's operations, whose holder
// publishes the shop's lists after every change.
void BM_MemberSaleDeviceOnlyShopAtTheTill(benchmark::State& state) {
  memberSales(state, {.onFile = true,
                      .cloud = Cloud::DeviceOnly,
                      .till = Till::Operations,
                      .what = "a shop kept on this device, through the till's operations"});
}
BENCHMARK(BM_MemberSaleDeviceOnlyShopAtTheTill)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shop too large for its member document: the size check refuses the
// push before a payload is built.
void BM_MemberSaleWriteAndPush(benchmark::State& state) {
  memberSales(
      state,
      {.onFile = true, .cloud = Cloud::Embedded, .till = Till::None, .what = "preferences file and embedded cloud"});
}
BENCHMARK(BM_MemberSaleWriteAndPush)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shop whose member document is sent: a sale's two changes make one push.
void BM_MemberSaleSmallShopPush(benchmark::State& state) {
  memberSales(state, {.onFile = true,
                      .cloud = Cloud::Embedded,
                      .till = Till::None,
                      .what = "preferences file and embedded cloud, a document that fits",
                      .shape = kSmallShop});
}
BENCHMARK(BM_MemberSaleSmallShopPush)->Iterations(1)->Unit(benchmark::kMillisecond);

// As the till runs it: the holder publishes the shop's lists after every
// change and pulls at sign-in.
void BM_MemberSaleAtTheTill(benchmark::State& state) {
  memberSales(state, {.onFile = true,
                      .cloud = Cloud::Embedded,
                      .till = Till::Holder,
                      .what = "preferences file, embedded cloud and the till's holder"});
}
BENCHMARK(BM_MemberSaleAtTheTill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The till's own steps: its point and credit operations update the till's
// lists at once and start the store's write.
void BM_MemberSaleThroughTheTillsOperations(benchmark::State& state) {
  memberSales(state, {.onFile = true,
                      .cloud = Cloud::Embedded,
                      .till = Till::Operations,
                      .what = "the till's point and credit operations on its hub"});
}
BENCHMARK(BM_MemberSaleThroughTheTillsOperations)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each figure registers on a line of its own.
#define TAMBERLO_MEMBER_SALE_STRETCH(name, what)                                                                   \
  TAMBERLO_BENCH_TARGET(.benchmark = name "/iterations:1", .label = "member sale, " what ": longest loop stretch", \
                        .counter = "longest_ms", .target = 16, .unit = "ms")
#define TAMBERLO_MEMBER_SALE_CPU(name, what)                                                                      \
  TAMBERLO_BENCH_TARGET(.benchmark = name "/iterations:1", .label = "member sale, " what ": longest stretch CPU", \
                        .counter = "longest_cpu_ms", .target = 16, .unit = "ms")
TAMBERLO_MEMBER_SALE_STRETCH("BM_MemberSaleWriteAndPush", "10,000 members, embedded cloud");
TAMBERLO_MEMBER_SALE_CPU("BM_MemberSaleWriteAndPush", "10,000 members, embedded cloud");
TAMBERLO_MEMBER_SALE_STRETCH("BM_MemberSaleSmallShopPush", "300 members, pushed");
TAMBERLO_MEMBER_SALE_CPU("BM_MemberSaleSmallShopPush", "300 members, pushed");
TAMBERLO_MEMBER_SALE_STRETCH("BM_MemberSaleAtTheTill", "10,000 members, the till's holder");
TAMBERLO_MEMBER_SALE_CPU("BM_MemberSaleAtTheTill", "10,000 members, the till's holder");
TAMBERLO_MEMBER_SALE_STRETCH("BM_MemberSaleThroughTheTillsOperations", "10,000 members, the till's operations");
TAMBERLO_MEMBER_SALE_CPU("BM_MemberSaleThroughTheTillsOperations", "10,000 members, the till's operations");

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
    Device device(folder.path, true, Cloud::None);
    const auto start = std::chrono::steady_clock::now();
    auto hydrated = device.store().hydrate();
    device.loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::minutes(10));
    const double ms = Ms(std::chrono::steady_clock::now() - start).count();
    const bool moved = device.store().history().size() == theYear().points.size() &&
                       !device.preferences->containsKey(pref_keys::kMemberPointsHistory);
    std::printf("former member arrays (%d members, %zu events) moved into rows: %.0f ms, longest stretch %.1f ms%s\n",
                kLargeShop.members, theYear().points.size() + theYear().credit.size(), ms, device.loop.longestMs(),
                moved ? "" : " (NOT MOVED)");
    state.counters["move_ms"] = ms;
  }
}
BENCHMARK(BM_MemberArraysMoveIntoRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
