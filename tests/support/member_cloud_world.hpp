#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/cloud/cloud_retry.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_cloud_sync.hpp"
#include "services/members/member_join_cloud.hpp"
#include "services/members/member_point_card_access.hpp"
#include "services/members/member_store.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

inline constexpr const char* kMemberShop = "0812223333";
inline constexpr const char* kPortalHost = "member.example.test";

// The error message of a failed sync as the till shows it: the error's own
// text, enough for tests to tell failures apart.
inline std::string plainErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// One till on the shared embedded cloud: its own preferences, markers,
// client and member services, with a write tail of its own.
struct MemberTill {
  MemberTill(EmbeddedCloudStore& cloud, ManualScheduler& loop, const std::filesystem::path& folder)
      : world(folder),
        client(cloud),
        clock(DateTime::local(2026, 3, 2, 9, 0, 0)),
        retry(loop, logger, world.scope, [] { return 0.0; }),
        sync(environment(loop)),
        pointCards(environment(loop), preferences, kPortalHost),
        joins(environment(loop), pointCards, "https://shop.example.test"),
        store(preferences, world.fence, loop, clock, logger, operations(), tail) {}

  MemberCloudEnvironment environment(ManualScheduler& loop) {
    return MemberCloudEnvironment{
        .documents = client.documents(),
        .retry = retry,
        .scope = world.scope,
        .scheduler = loop,
        .clock = clock,
        .logger = logger,
        .cloudAvailable = [this] { return cloudReady; },
        .ensureAppCheckReady = [] { return Future<bool>::value(true); },
    };
  }

  MemberCloudOperations operations() {
    return MemberCloudOperations{
        .ready = [this](std::string storeId) { return sync.requireReady(std::move(storeId)); },
        .pull = [this](std::string storeId) { return sync.pull(std::move(storeId)); },
        .push =
            [this](std::string storeId, nlohmann::ordered_json payload) {
              ++pushesStarted;
              return sync.push(std::move(storeId), std::move(payload));
            },
        .pullPending = [this](std::string storeId) { return joins.pullPending(std::move(storeId)); },
        .markConsumed = [this](std::vector<std::string> ids) { return joins.markConsumed(std::move(ids)); },
    };
  }

  SaleQueueWorld world;
  EmbeddedCloudClient client;
  MemoryPreferences preferences;
  MemoryLogger logger;
  FixedClock clock;
  bool cloudReady = true;
  int pushesStarted = 0;  // payloads handed to the cloud
  CloudRetry retry;
  MemberWriteTail tail;
  MemberCloudSync sync;
  MemberPointCardAccess pointCards;
  MemberJoinCloud joins;
  MemberStore store;
};

// A member of the test shop.
inline Member sampleMember(const std::string& id, int64_t points = 0, double credit = 0,
                           const std::string& phone = "0891234567") {
  Member m;
  m.id = id;
  m.storeId = kMemberShop;
  m.phone = phone;
  m.name = "สมศรี " + id;
  m.points = points;
  m.creditBalance = credit;
  m.createdAt = DateTime::local(2026, 1, 5, 10, 0, 0);
  return m.withBarcode();
}

template <class Event>
Event balanceEvent(const std::string& id, const std::string& memberId, decltype(Event::before) before,
                   decltype(Event::after) after, DateTime at = DateTime::local(2026, 3, 1, 12, 0, 0)) {
  Event e;
  e.id = id;
  e.memberId = memberId;
  e.storeId = kMemberShop;
  e.before = before;
  e.after = after;
  e.createdAt = at;
  e.source = "sale";
  return e;
}

// The value of a future, failing the test when it does not finish. Virtual
// time moves on meanwhile, so a member push waits out its debounce.
template <class T>
T valueOf(ManualScheduler& loop, const Future<T>& future) {
  advanceUntilDone(loop, future);
  EXPECT_TRUE(future.isDone()) << "future still pending";
  return future.get();
}

// The message of a failed future; "" when it did not fail.
template <class T>
std::string failureOf(ManualScheduler& loop, const Future<T>& future) {
  advanceUntilDone(loop, future);
  if (!future.isDone()) return "pending";
  if (!future.hasError()) return "";
  return plainErrorMessage(future.exception());
}

}  // namespace tamberlo::testing
