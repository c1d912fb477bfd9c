/*
 * Runs the whole manual sync as one call against real state holders and a real sale queue, with
 * the cloud side replaced by small lambdas. The fixture gathers references and callbacks into the
 * parts of a run, so a test changes a member and runs again. The tests then compare three results:
 * the notices told, the phase left behind and the details in the answer.
 */
#include "services/sync/till_manual_sync.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "tests/services/sync/till_jobs_world.hpp"

namespace tamberlo {
namespace {

using Texts = std::vector<std::string>;
using testing::sampleSale;
using testing::TillJobsWorld;

// The manual sync as one call over the till's holders, without a page:
// what it tells while it runs, the phase it leaves and what it answers.
class TillManualSyncTest : public ::testing::Test {
 protected:
  // Signs in to the same shop that TillJobsWorld loaded its queue for, so the sync finds that
  // shop's bills.
  TillManualSyncTest() { session.set(StoreSession{.storeId = TillJobsWorld::kShop, .storeName = "ร้านทดสอบ"}); }

  // The holders go in by reference and the callbacks read their members when called, so a test may
  // change steps or shown between runs without building anything anew.
  TillManualSyncParts parts() {
    return {.session = session,
            .phase = phase,
            .queue = *world.queue,
            .catalog = catalog,
            .clock = world.queues.clock,
            .scheduler = world.loop,
            .logger = world.logger,
            .sources = sources,
            .steps = [this](const TillSyncRun& run) { return steps ? steps(run) : ManualSyncSteps{}; },
            .shown = [this] { return shown; },
            .notify = [this](const TillSyncNotice& notice) { told.push_back(notice.text); }};
  }
  // A sync that hangs or fails is reported here and then yields an empty answer, so the calling
  // test can go on to its other checks.
  TillSyncAnswer run() {
    Future<TillSyncAnswer> syncing = world.settle(runTillManualSync(parts()));
    EXPECT_TRUE(syncing.isDone() && !syncing.hasError());
    return syncing.isDone() && !syncing.hasError() ? syncing.get() : TillSyncAnswer{};
  }
  // Copies the current session and changes the shop id alone. It needs a session to be set, which
  // the constructor sees to.
  void signIn(const std::string& storeId) {
    StoreSession next = *session.value();
    next.storeId = storeId;
    session.set(next);
  }

  TillJobsWorld world;
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<TillSyncUi> phase;
  CatalogProviders catalog;
  bool ready = true;
  bool shown = true;
  // ensureAppCheckReady reads ready at call time. The status always has the code "skipped", which
  // the first test looks for to see that it was copied into the details.
  TillSyncSources sources{.ensureAppCheckReady = [this] { return Future<bool>::value(ready); },
                          .appCheckStatus = [] { return AppCheckStatus{.ok = false, .code = "skipped"}; }};
  std::function<ManualSyncSteps(const TillSyncRun&)> steps;
  Texts told;
};

// Each case fixes the notices, the final phase and the details together. The demo shop stays idle
// after one notice, and with the page gone a failed sync still sets the error phase but tells
// nothing and returns no details.
TEST_F(TillManualSyncTest, TellsItsProgressAndAnswersTheDetailsOfAnIncompleteSync) {
  const std::string noAppCheck = "ซิงค์ยังไม่ครบ · ยืนยันแอป: ยังไม่ผ่านการยืนยันแอป จึงยังไม่เริ่มส่งข้อมูล — ตรวจสถานะแล้วลองใหม่";
  struct Case {
    const char* name;
    std::string storeId;
    bool ready;
    bool shown;
    Texts told;
    TillSyncPhase phase;
    std::optional<std::string> details;
  };
  const Case cases[] = {
      {"demo shop", std::string(DemoShop::kLegacyId), true, true,
       Texts{"โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์"}, TillSyncPhase::idle, std::nullopt},
      {"complete", TillJobsWorld::kShop, true, true, Texts{"กำลังซิงค์… บิล / ชั้นวาง / ข้อมูลร้าน", "ซิงค์ข้อมูลร้านสำเร็จ"},
       TillSyncPhase::ok, std::nullopt},
      {"no App Check", TillJobsWorld::kShop, false, true, Texts{"กำลังซิงค์… บิล / ชั้นวาง / ข้อมูลร้าน", noAppCheck},
       TillSyncPhase::error, noAppCheck},
      {"page gone", TillJobsWorld::kShop, false, false, Texts{}, TillSyncPhase::error, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the phase left by the case before, which could otherwise pass for this case's result.
    phase.set({});
    signIn(c.storeId);
    ready = c.ready;
    shown = c.shown;
    told.clear();
    const TillSyncAnswer answer = run();
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(phase.value().phase, c.phase);
    // Turns absent details into an empty optional, so cases with and without a failure text share
    // one comparison.
    EXPECT_EQ(answer.details ? std::optional(answer.details->failure) : std::nullopt, c.details);
    if (answer.details) EXPECT_EQ(answer.details->appCheck.code, "skipped");
  }
}

// The ignored press must leave the phase alone: ending it here would show the first sync as
// finished while it still runs.
TEST_F(TillManualSyncTest, APressWhileASyncRunsIsIgnored) {
  phase.set(phase.value().copyWith());  // syncing
  const TillSyncAnswer answer = run();
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(answer.details);
  EXPECT_EQ(phase.value().phase, TillSyncPhase::syncing) << "the running sync ends it";
}

// The push answers with the ids it wrote, and a list shorter than the one sent is the sign of a
// refused bill. The step then has to mark the written part, skip the pull and fail the sync.
TEST_F(TillManualSyncTest, TheBillStepMarksWhatWasWrittenAndFailsTheSyncOnAShortWrite) {
  struct Case {
    const char* name;
    size_t written;
    TillSyncPhase phase;
    int pulls;
    const char* last;
  };
  const Case cases[] = {
      {"every bill written", 2, TillSyncPhase::ok, 1, "ซิงค์ข้อมูลร้านสำเร็จ · ส่ง 2 บิล"},
      {"one bill refused", 1, TillSyncPhase::error, 0,
       "ซิงค์ยังไม่ครบ · บิล: บิลยังส่งไม่ครบ · เก็บ 1 บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is shared by the cases, so the case name goes into the ids to keep the second pair
    // of bills apart from the first.
    world.store(sampleSale(std::string("b1_") + c.name));
    world.store(sampleSale(std::string("b2_") + c.name));
    int pulls = 0;
    // This lambda refers to c and pulls, which end with the loop pass, so it is assigned anew in
    // each case before the run.
    sources.pushSales = [&](std::vector<Sale> sales) {
      std::vector<std::string> ids;
      // With written at 1 and two bills pending, just the first id is returned. The size check
      // keeps the loop inside a shorter list.
      for (size_t i = 0; i < c.written && i < sales.size(); ++i) ids.push_back(sales[i].id);
      return Future<std::vector<std::string>>::value(ids);
    };
    sources.pullSales = [&](std::string) {
      ++pulls;
      return Future<int>::value(0);
    };
    steps = [this](const TillSyncRun& run) {
      ManualSyncSteps table;
      table.emplace_back("บิล", tillBillStep(*world.queue, sources, run));
      return table;
    };
    phase.set({});
    told.clear();
    run();
    EXPECT_EQ(phase.value().phase, c.phase);
    EXPECT_EQ(pulls, c.pulls) << "the receipts are pulled only after every bill was written";
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), c.last);
    // What was written is marked, and a later sync sends only the rest.
    size_t unsent = 0;
    // The sum runs over all bills of the shop, those of earlier cases included. It gives 0 when
    // both were written and 2 - 1 = 1 when one was refused.
    for (const auto& sale : world.queue->forStore(TillJobsWorld::kShop)) unsent += sale && !sale->cloudSynced;
    EXPECT_EQ(unsent, 2 - c.written);
    // Marks the refused bill as well, so that a case after this one starts with only its own two
    // bills unsent.
    for (const auto& sale : world.queue->forStore(TillJobsWorld::kShop)) {
      if (sale && !sale->cloudSynced) world.queue->markSynced(sale->id, sale->storeId, *sale);
    }
  }
}

}  // namespace
}  // namespace tamberlo
