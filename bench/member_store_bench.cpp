#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "bench/support/timed_loop.hpp"
#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "core/pref_keys.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/catalog/member_cloud_sync.hpp"
#include "services/catalog/member_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kMembers = 10000;
constexpr int kPointsEventsPerMember = 24;  // two visits a month
constexpr int kCreditEventsPerMember = 4;
constexpr double kTargetMs = 16.0;
constexpr const char* kShop = "0812223333";

template <class Event>
Json eventJson(const std::string& id, const std::string& memberId, double before, double after, int day) {
  Event e;
  e.id = id;
  e.memberId = memberId;
  e.storeId = kShop;
  e.before = static_cast<decltype(e.before)>(before);
  e.after = static_cast<decltype(e.after)>(after);
  e.createdAt = DateTime::local(2025, 3, 1).add(std::chrono::hours(24 * day));
  e.source = "sale";
  return e.toJson();
}

// A year of a shop with 10,000 members, as the device stores it.
void seed(Preferences& preferences) {
  Json members = Json::array(), points = Json::array(), credit = Json::array();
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
    members.push_back(m.withBarcode().toJson());
    for (int k = 0; k < kPointsEventsPerMember; ++k) {
      points.push_back(eventJson<MemberPointsEvent>("pe_" + m.id + "_" + std::to_string(k), m.id, k, k + 1, k * 15));
    }
    for (int k = 0; k < kCreditEventsPerMember; ++k) {
      credit.push_back(eventJson<MemberCreditEvent>("ce_" + m.id + "_" + std::to_string(k), m.id, 100, 100, k * 90));
    }
  }
  preferences.setString(pref_keys::kMembers, members.dump());
  preferences.setString(pref_keys::kMemberPointsHistory, points.dump());
  preferences.setString(pref_keys::kMemberCreditHistory, credit.dump());
}

void BM_MemberSale(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_member_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  bench::TimedLoop scheduler;
  MemoryLogger logger;
  FixedClock clock(DateTime::local(2026, 3, 2, 9, 0, 0));
  FileAccountDeletionFenceStorage fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers,
                                               secureRandomBytes);
  FileAccountDeletionFenceStorage scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers,
                                               secureRandomBytes);
  LocalShopCloudScope scope(scopeStorage);
  AccountDeletionLocalFence fence(fenceStorage, scope);
  EmbeddedCloudStore cloud(scheduler);
  EmbeddedCloudClient client(cloud);
  CloudRetry retry(scheduler, logger, scope, [] { return 0.0; });
  MemberCloudSync sync(MemberCloudEnvironment{
      .documents = client.documents(),
      .retry = retry,
      .scope = scope,
      .scheduler = scheduler,
      .clock = clock,
      .logger = logger,
      .cloudAvailable = [] { return true; },
      .ensureAppCheckReady = [] { return Future<bool>::value(true); },
  });
  MemoryPreferences preferences;
  seed(preferences);
  MemberWriteTail tail;
  MemberStore store(
      preferences, fence, clock, logger,
      MemberCloudOperations{
          .pull = [&](std::string id) { return sync.pull(id); },
          .push = [&](std::string id, Json payload) { return sync.push(id, payload); },
          .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
          .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
      },
      [](std::exception_ptr) { return std::string("sync failed"); }, tail);
  store.hydrate();
  scheduler.runUntilIdle();

  int sale = 0;
  for (auto _ : state) {
    scheduler.takeLongestMs();
    Member member = store.forStore(kShop)[static_cast<size_t>(sale % kMembers)];
    auto points = eventJson<MemberPointsEvent>("pe_bench_" + std::to_string(sale), member.id, member.points,
                                               member.points + 5, 366);
    auto credit = eventJson<MemberCreditEvent>("ce_bench_" + std::to_string(sale), member.id, member.creditBalance,
                                               member.creditBalance - 20, 366);
    scheduler.measure([&] {
      store.upsertMember(member.copyWith({.points = member.points + 5}),
                         MemberPointsEvent::fromJson(points, clock), std::nullopt);
      store.upsertMember(member.copyWith({.points = member.points + 5, .creditBalance = member.creditBalance - 20}),
                         std::nullopt, MemberCreditEvent::fromJson(credit, clock));
    });
    scheduler.runUntilIdle();
    ++sale;
    state.counters["longest_ms"] = scheduler.longestMs();
  }
  std::printf("member sale (points and credit) with %d members and a year of histories: longest loop stretch %.1f ms "
              "(target %.0f ms)\n",
              kMembers, scheduler.longestMs(), kTargetMs);
  fs::remove_all(folder);
}
BENCHMARK(BM_MemberSale)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
