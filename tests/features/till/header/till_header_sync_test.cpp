#include <gtest/gtest.h>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "features/till/header/sync_details_dialog.hpp"
#include "features/till/header/till_sync_steps.hpp"
#include "services/sync/till_manual_sync.hpp"
#include "tests/features/till/till_header_world.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSyncToneAmber = 0xFFB45309, kSyncToneGreen = 0xFF15803D, kSyncToneRed = 0xFFB91C1C,
                   kSyncToneGrey = 0xFF6B7280;

// Readiness and the store operations, scripted and counted.
class TillSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.header.sync.isDeviceOnly = [this](std::string) { return Future<bool>::value(deviceOnly); };
    world.header.sync.ensureAppCheckReady = [this] {
      ++readinessChecks;
      return readiness ? readiness->future() : Future<bool>::value(ready);
    };
    world.header.sync.appCheckStatus = [] {
      return AppCheckStatus{.ok = false,
                            .code = "skipped",
                            .message = "ยังไม่เปิด App Check บนเครื่องนี้ · key AIzaSyA1234567890abcdefghijklmnopqrstuv"};
    };
    world.header.sync.pushSales = [this](std::vector<Sale> sales) {
      pushed = sales;
      std::vector<std::string> ids;
      for (size_t i = 0; i < sales.size() && int(i) < written; ++i) ids.push_back(sales[i].id);
      return Future<std::vector<std::string>>::value(ids);
    };
    world.header.sync.pullSales = [this](std::string) {
      ++salePulls;
      return Future<int>::value(0);
    };
    // Every other step of the table is scripted: done at once unless it hangs.
    world.header.sync.steps = [this](const TillSyncRun& run) {
      ManualSyncSteps steps;
      for (const char* name : {"โปรโมชั่น", "ค่าใช้จ่าย", "ลำดับหมวดหมู่", "ลำดับสินค้า"}) steps.emplace_back(name, step(name));
      steps.emplace_back("บิล", tillBillStep(world.hub.saleQueueProvider(), world.header.sync, run));
      for (const char* name : {"สมาชิก", "พนักงาน", "ข้อมูลร้าน", "สินค้า"}) steps.emplace_back(name, step(name));
      return steps;
    };
  }

  std::function<Future<void>()> step(std::string name) {
    return [this, name] {
      if (std::find(hanging.begin(), hanging.end(), name) == hanging.end()) return Future<void>::done();
      return Promise<void>().future();
    };
  }

  SyncHeaderButton* mount() {
    world.mountHeader();
    return world.syncTool();
  }
  TillSyncPhase phase() { return world.hub.tillSyncUiProvider.value().phase; }
  QColor syncDot() { return world.dot("sale_header_sync_status"); }

  TillHeaderWorld world;
  bool deviceOnly = false;
  bool ready = false;
  std::unique_ptr<Promise<bool>> readiness;
  int readinessChecks = 0;
  int written = 1000;
  int salePulls = 0;
  std::vector<Sale> pushed;
  std::vector<std::string> hanging;
};

TEST_F(TillSyncTest, LocalShopsOnlyFlushAndLeaveThePhase) {
  struct Case {
    const char* name;
    std::string storeId;
    bool deviceOnly;
    QString notice;
    QString label;
  };
  const Case cases[] = {
      {"demo", "store_demo", false, "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", "ในเครื่อง"},
      {"device only", TillPageWorld::kShop, true, "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", "ซิงค์"},
  };
  mount();
  for (const auto& c : cases) {
    auto session = *world.hub.sessionProvider.value();
    session.storeId = c.storeId;
    world.hub.sessionProvider.set(session);
    deviceOnly = c.deviceOnly;
    world.harness.settle();
    world.press(world.syncTool());
    EXPECT_EQ(world.noticeText(), c.notice) << c.name;
    EXPECT_EQ(phase(), TillSyncPhase::idle) << c.name;
    EXPECT_EQ(readinessChecks, 0) << c.name;
    EXPECT_EQ(QString::fromStdString(world.syncTool()->look().label), c.label) << c.name;
  }
  EXPECT_EQ(syncDot().rgba(), kSyncToneGrey);
}

TEST_F(TillSyncTest, ADoubleClickStartsOneSync) {
  readiness = std::make_unique<Promise<bool>>();
  SyncHeaderButton* sync = mount();
  QTest::mouseDClick(sync, Qt::LeftButton);
  world.press(sync);
  EXPECT_EQ(readinessChecks, 1);
  EXPECT_EQ(phase(), TillSyncPhase::syncing);
  EXPECT_FALSE(sync->isEnabled());
  EXPECT_TRUE(sync->statusIcon()->busy());
  EXPECT_EQ(syncDot().rgba(), kSyncToneAmber);
  EXPECT_EQ(sync->toolTip(), "กำลังซิงค์ · กำลังซิงค์บิล · ข้อมูลร้าน…");
  world.harness.savePng("till_header_sync_amber");
  readiness->setValue(false);
  world.harness.settle();
  EXPECT_EQ(phase(), TillSyncPhase::error);
}

TEST_F(TillSyncTest, WithoutAppCheckNothingRunsAndTheDetailsCopyToTheClipboard) {
  world.waitingBill("s1");
  world.waitingBill("s2");
  SyncHeaderButton* sync = mount();
  EXPECT_EQ(sync->toolTip(), "รอซิงค์ · มี 2 บิลรอส่ง — กดเพื่อซิงค์");
  EXPECT_EQ(syncDot().rgba(), kSyncToneRed);
  world.press(sync);
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(salePulls, 0);
  EXPECT_EQ(world.noticeText(),
            "ซิงค์ยังไม่ครบ · ยืนยันแอป: ยังไม่ผ่านการยืนยันแอป จึงยังไม่เริ่มส่งข้อมูล · เก็บ 2 "
            "บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่");
  EXPECT_EQ(phase(), TillSyncPhase::error);
  auto* copy = world.dialog<QPushButton>("sync_details_copy");
  ASSERT_NE(copy, nullptr);
  world.harness.savePng("till_sync_details_dialog");
  world.press(copy);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("รุ่น 1.1.3+811\nยืนยันแอป: ไม่ผ่าน (skipped)\n")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("[API KEY]"));
  EXPECT_FALSE(copied.contains("AIzaSy"));
  EXPECT_TRUE(
      copied.endsWith("\n\nซิงค์ยังไม่ครบ · ยืนยันแอป: ยังไม่ผ่านการยืนยันแอป จึงยังไม่เริ่มส่งข้อมูล · เก็บ 2 "
                      "บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่"));
  world.press(world.dialog<QPushButton>("sync_details_done"));
  world.harness.advance(1s);
  EXPECT_EQ(readinessChecks, 2);
  EXPECT_EQ(world.syncTool()->look().label, "รอซิงค์");
  EXPECT_EQ(world.syncTool()->look().icon, "sync_problem");
}

TEST_F(TillSyncTest, TwoWaitingBillsAreSentAndReported) {
  ready = true;
  world.waitingBill("s1");
  world.waitingBill("s2");
  SyncHeaderButton* sync = mount();
  world.press(sync);
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(salePulls, 1);
  EXPECT_EQ(world.noticeText(), "ซิงค์ข้อมูลร้านสำเร็จ · ส่ง 2 บิล");
  EXPECT_EQ(phase(), TillSyncPhase::ok);
  EXPECT_EQ(world.hub.saleQueueProvider().pendingCount(), 0);
  const DateTime local = world.clock.now().toLocal();
  const QString hhmm = QString("%1:%2").arg(local.hour(), 2, 10, QChar('0')).arg(local.minute(), 2, 10, QChar('0'));
  EXPECT_EQ(world.syncTool()->toolTip(), "ซิงค์แล้ว · ซิงค์ล่าสุด " + hhmm + " · กดเพื่อซิงค์อีก");
  EXPECT_EQ(syncDot().rgba(), kSyncToneGreen);
  EXPECT_EQ(world.dialog("sync_details_dialog"), nullptr);
}

TEST_F(TillSyncTest, ACompleteSyncRestoresCachedPhotosThenPullsAndContributesWithoutInterval) {
  ready = true;
  std::vector<std::string> order;
  std::vector<std::pair<std::chrono::milliseconds, bool>> pulls;
  world.centralImages.applyCached = [&](TillCentralImages::Screen) {
    order.push_back("cache");
    return Promise<int>().future();  // hangs: the sync waits 3 s at most
  };
  world.centralImages.autoSync = [&](TillCentralImages::Screen, std::chrono::milliseconds interval, bool contribute) {
    // The page's own start-up job pulls without contribution.
    if (contribute) order.push_back("pull");
    pulls.emplace_back(interval, contribute);
    return Future<AutoImageSyncResult>::value({});
  };
  SyncHeaderButton* sync = mount();
  world.press(sync);
  world.advance(3100);
  EXPECT_EQ(order, (std::vector<std::string>{"cache", "pull"}));
  EXPECT_EQ(std::count(pulls.begin(), pulls.end(), std::make_pair(std::chrono::milliseconds(0), true)), 1);
  EXPECT_TRUE(world.logger.contains("sync image cache restore failed: "));
  EXPECT_EQ(phase(), TillSyncPhase::ok);
}

TEST_F(TillSyncTest, OneUnwrittenBillFailsTheBillStepAndSkipsThePull) {
  ready = true;
  written = 1;
  world.waitingBill("s1");
  world.waitingBill("s2");
  world.press(mount());
  EXPECT_EQ(salePulls, 0);
  EXPECT_EQ(phase(), TillSyncPhase::error);
  EXPECT_EQ(world.noticeText(), "ซิงค์ยังไม่ครบ · บิล: บิลยังส่งไม่ครบ · เก็บ 1 บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่");
  EXPECT_EQ(world.syncTool()->look().label, "รอซิงค์");
  EXPECT_EQ(world.hub.saleQueueProvider().pendingCount(), 1);
}

TEST_F(TillSyncTest, AHangingStepFailsAtItsLimitWhileTheOthersComplete) {
  ready = true;
  hanging = {"ข้อมูลร้าน", "สินค้า"};
  world.press(mount());
  world.advance(35'000);
  EXPECT_EQ(phase(), TillSyncPhase::syncing);
  world.advance(84'999);
  EXPECT_EQ(phase(), TillSyncPhase::syncing);
  world.advance(1);
  EXPECT_EQ(phase(), TillSyncPhase::error);
  EXPECT_EQ(world.noticeText(),
            "ซิงค์ยังไม่ครบ · ข้อมูลร้าน: หมดเวลารอคลาวด์ (35 วินาที) · ลองซิงค์ใหม่ได้ / สินค้า: "
            "หมดเวลารอคลาวด์ (120 วินาที) · ลองซิงค์ใหม่ได้ — ตรวจสถานะแล้วลองใหม่");
  EXPECT_EQ(world.syncTool()->look().label, "ซิงค์ไม่ครบ");
}

TEST_F(TillSyncTest, LeavingTheTillDuringASyncEndsItInErrorWithoutAFinalNotice) {
  readiness = std::make_unique<Promise<bool>>();
  world.press(mount());
  world.harness.notices().hideCurrentSnackBar();
  world.harness.navigator().remove(world.harness.navigator().top());
  world.harness.settle();
  readiness->setValue(false);
  world.harness.settle();
  EXPECT_EQ(phase(), TillSyncPhase::error);
  EXPECT_EQ(readinessChecks, 1);
  EXPECT_EQ(world.noticeText(), "");
}

TEST_F(TillSyncTest, AFailingDeviceOnlyCheckBecomesADebugLine) {
  world.header.sync.isDeviceOnly = [](std::string) {
    return Future<bool>::failed(StateError("อ่านขอบเขตข้อมูลร้านไม่ได้ กรุณาลองใหม่"));
  };
  world.press(mount());
  EXPECT_TRUE(world.logger.contains("till sync failed: อ่านขอบเขตข้อมูลร้านไม่ได้ กรุณาลองใหม่"));
  EXPECT_EQ(phase(), TillSyncPhase::idle);
  EXPECT_TRUE(world.syncTool()->isEnabled());
}

std::vector<std::string> namesOf(const ManualSyncSteps& steps) {
  std::vector<std::string> names;
  for (const auto& step : steps) names.push_back(step.first);
  return names;
}

TEST_F(TillSyncTest, TheTableStartsItsStepsInOrderAndLeavesOutStoresNotGiven) {
  const TillSyncRun run{.session = *world.hub.sessionProvider.value()};
  EXPECT_EQ(
      namesOf(tillSyncSteps(world.header.stores, world.hub.saleQueueProvider(), world.shelf, world.header.sync, run)),
      (std::vector<std::string>{"โปรโมชั่น", "ภาษีซื้อ", "ค่าใช้จ่าย", "ลำดับหมวดหมู่", "ลำดับสินค้า", "บิล", "สมาชิก", "พนักงาน"}));
  TillSyncSources all = world.header.sync;
  all.hydrateSettingsFromCloud = [](StoreSession) { return Future<void>::done(); };
  all.pullProductPatches = [](std::string) { return Future<ShopCloudSyncResult>::value({.ok = true}); };
  all.applyProductPatches = [](std::string) { return Future<int>::value(0); };
  EXPECT_EQ(namesOf(tillSyncSteps(world.header.stores, world.hub.saleQueueProvider(), world.shelf, all, run)),
            (std::vector<std::string>{"โปรโมชั่น", "ภาษีซื้อ", "ค่าใช้จ่าย", "ลำดับหมวดหมู่", "ลำดับสินค้า", "บิล", "สมาชิก", "พนักงาน",
                                      "ข้อมูลร้าน", "สินค้า"}));
}

TEST_F(TillSyncTest, TheProductStepAppliesPatchesOnlyAfterAGoodPullOnAShownPage) {
  struct Case {
    const char* name;
    bool pulled;
    bool mounted;
    int applied;
    std::string failure;
  };
  const Case cases[] = {
      {"pulled, shown", true, true, 1, ""},
      {"pulled, page gone", true, false, 0, ""},
      {"pull failed", false, true, 0, "อ่านสินค้าจากคลาวด์ไม่ได้"},
  };
  for (const auto& c : cases) {
    int applied = 0;
    TillSyncSources sources;
    sources.pullProductPatches = [&c](std::string) {
      return Future<ShopCloudSyncResult>::value({.ok = c.pulled, .message = c.pulled ? "" : "อ่านสินค้าจากคลาวด์ไม่ได้"});
    };
    sources.applyProductPatches = [&applied](std::string) {
      ++applied;
      return Future<int>::value(3);
    };
    const TillSyncRun run{.session = *world.hub.sessionProvider.value(), .mounted = [&c] { return c.mounted; }};
    const auto steps = tillSyncSteps(world.header.stores, world.hub.saleQueueProvider(), world.shelf, sources, run);
    const auto products = steps.back().second();
    world.harness.settle();
    ASSERT_TRUE(products.isDone()) << c.name;
    EXPECT_EQ(products.hasError() ? errorText(products.exception()) : "", c.failure) << c.name;
    EXPECT_EQ(applied, c.applied) << c.name;
  }
}

TEST(SyncDetailsText, JoinsTheBuildTheAppCheckStateAndTheFailure) {
  const AppCheckStatus status{.ok = true, .code = "ok", .message = "ดูที่ https://example.com/x"};
  EXPECT_EQ(syncDetailsText(true, status, "ซิงค์ยังไม่ครบ"), "รุ่น 1.1.3+811\nยืนยันแอป: ผ่าน (ok)\nดูที่ [URL]\n\nซิงค์ยังไม่ครบ");
}

}  // namespace
}  // namespace tamberlo::testing
