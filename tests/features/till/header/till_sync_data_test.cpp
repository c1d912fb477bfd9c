#include "features/till/header/till_sync_data.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "features/hub/till_providers.hpp"
#include "services/catalog/shelf_state.hpp"
#include "tests/features/till/till_cart_world.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// The manual sync as one call, without a page: what it tells while it runs
// and what it answers.
class TillSyncDataTest : public ::testing::Test, public testing::TillCartWorld {
 protected:
  void SetUp() override {
    auto hydrated = hub.saleQueueProvider().hydrate(kShop);
    world.loop.runUntil([&] { return hydrated.isDone(); });
  }

  TillSyncAnswer run() {
    TillSyncSources sources{.ensureAppCheckReady = [this] { return Future<bool>::value(ready); },
                            .appCheckStatus = [] { return AppCheckStatus{.ok = false, .code = "skipped"}; },
                            .steps = [](const TillSyncRun&) { return ManualSyncSteps{}; }};
    auto syncing = syncTillData({.hub = hub,
                                 .shelf = shelf,
                                 .sources = sources,
                                 .scheduler = world.loop,
                                 .logger = world.a.logger,
                                 .centralImages = {},
                                 .shown = [this] { return shown; },
                                 .notify = [this](const TillSyncNotice& notice) { told.push_back(notice.text); }});
    world.loop.runUntil([&] { return syncing.isDone(); });
    EXPECT_TRUE(syncing.isDone() && !syncing.hasError());
    return syncing.isDone() && !syncing.hasError() ? syncing.get() : TillSyncAnswer{};
  }

  ShelfState shelf{hub.catalog, hub.sessionProvider, world.a.logger, testing::localShelfSaves()};
  bool ready = true;
  bool shown = true;
  Texts told;
};

TEST_F(TillSyncDataTest, TellsItsProgressAndAnswersTheDetailsOfAnIncompleteSync) {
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
      {"complete", kShop, true, true, Texts{"กำลังซิงค์… บิล / ชั้นวาง / ข้อมูลร้าน", "ซิงค์ข้อมูลร้านสำเร็จ"}, TillSyncPhase::ok,
       std::nullopt},
      {"no App Check", kShop, false, true, Texts{"กำลังซิงค์… บิล / ชั้นวาง / ข้อมูลร้าน", noAppCheck}, TillSyncPhase::error,
       noAppCheck},
      {"page gone", kShop, false, false, Texts{}, TillSyncPhase::error, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.tillSyncUiProvider.set({});
    StoreSession session = *hub.sessionProvider.value();
    session.storeId = c.storeId;
    hub.sessionProvider.set(session);
    ready = c.ready;
    shown = c.shown;
    told.clear();
    const TillSyncAnswer answer = run();
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(hub.tillSyncUiProvider.value().phase, c.phase);
    EXPECT_EQ(answer.details ? std::optional(answer.details->failure) : std::nullopt, c.details);
    if (answer.details) EXPECT_EQ(answer.details->appCheck.code, "skipped");
  }
}

TEST_F(TillSyncDataTest, APressWhileASyncRunsIsIgnored) {
  hub.tillSyncUiProvider.set(hub.tillSyncUiProvider.value().copyWith());  // syncing
  ASSERT_EQ(hub.tillSyncUiProvider.value().phase, TillSyncPhase::syncing);
  const TillSyncAnswer answer = run();
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(answer.details);
}

}  // namespace
}  // namespace tamberlo
