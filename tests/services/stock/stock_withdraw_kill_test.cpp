/*
 * Checks that a withdrawal already answered to the caller survives a process kill, together with
 * its stock change. The parent test starts a child process per round, which opens a device over a
 * folder, withdraws once and dies at a chosen step after the answer. The parent then opens a
 * second device over the same folder and reads back the list and the ledger. Both processes use
 * the same device type, so the files in that folder are what links them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/stock/stock_withdraw_service.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/recording_notification_log.hpp"
#include "tests/support/steps_after_answer.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

// Decides which test does the work: the child test runs only when it is set, and the parent test
// skips itself then.
constexpr const char* kWithdrawKillVariable = "TAMBERLO_STOCK_WITHDRAW_KILL_CHILD";
constexpr const char* kWithdrawShop = "0891112222";
constexpr const char* kWithdrawRice = "p_rice";
constexpr double kWithdrawStartStock = 1000;
constexpr double kWithdrawQty = 2;

// What the back office holds for a withdrawal over the device's file: the
// withdrawal list, the stored levels and the ledger they fill at start.
struct WithdrawDevice {
  // Members are initialised in declaration order, not in the order of this list. The loop, cloud
  // and logger must stay declared before the till, and the till and preferences before the stores
  // that take them.
  WithdrawDevice(const std::filesystem::path& folder, int second)
      : clock(DateTime::local(2026, 3, 10, 9, 0, second)),
        till(loop, cloud, clock, logger, folder / "markers"),
        preferences((folder / "prefs.sqlite").string(), logger),
        sync(till.services()),
        withdraws(preferences, till.fence, sync, clock, logger),
        levels(preferences, loop, clock) {}

  // The ledger from the stored level, the start stock when there is none.
  bool start() {
    Future<std::shared_ptr<const StoredStockLevels>> loaded = levels.load(kWithdrawShop);
    Future<void> hydrated = withdraws.hydrate();
    // Both loads are started first and then driven to completion. The ledger is filled only when
    // both are done; if either does not finish, start() returns false and leaves the ledger unset.
    if (!testing::advanceUntilDone(loop, loaded) || !testing::advanceUntilDone(loop, hydrated)) return false;
    const auto stored = loaded.get()->find(kWithdrawRice);
    // In a fresh folder this gives 1000. After a stored withdrawal of 2 it gives the saved level,
    // 998.
    ledger.set(kWithdrawRice, stored == loaded.get()->end() ? kWithdrawStartStock : stored->second.level);
    return true;
  }

  // The service is a temporary that ends with this call, while the future may complete later on
  // the loop. The device therefore has to outlive the future.
  Future<StockWithdraw> withdrawRice() {
    return StockWithdrawService({.catalog = catalog,
                                 .ledger = ledger,
                                 .levels = levels,
                                 .withdraws = withdraws,
                                 .notifications = notifications,
                                 .alerts = alerts})
        .withdraw({.storeId = kWithdrawShop,
                   .lines = {{.productId = kWithdrawRice, .productName = "ข้าว", .qty = kWithdrawQty, .unitCost = 30}},
                   .reason = StockWithdrawReason::storeUse},
                  clock.now());
  }

  ManualScheduler loop;
  FixedClock clock;
  EmbeddedCloudStore cloud{loop};
  MemoryLogger logger;
  testing::CloudTill till;
  SqlitePreferences preferences;
  ShopCloudSync sync;
  StockWithdrawStore withdraws;
  StockLevelStore levels;
  CatalogProviders catalog;
  StockLedger ledger;
  testing::RecordingNotificationLog notifications;
  StoreSession session{.storeId = kWithdrawShop};
  // The callbacks capture this and hand out pointers to the device's own members, so a device must
  // stay at the address where it was built.
  InventoryAlerts alerts{InventoryAlertContext{.session = [this] { return std::optional<StoreSession>(session); },
                                               .catalog = [this] { return &catalog.catalogIndexProvider(); },
                                               .stock = [this] { return &ledger; },
                                               .notifications = notifications,
                                               .preferences = preferences,
                                               .fence = till.fence,
                                               .clock = clock,
                                               .logger = logger}};
};

// The child: one withdrawal, then the kill at the step the parent named,
// counted from the answer on.
TEST(StockWithdrawKillChild, WithdrawsAndDiesAtTheNamedStep) {
  const auto child = testing::CrashChild::fromEnvironment(kWithdrawKillVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the kill test";
  WithdrawDevice device(child->folder(), child->round());
  ASSERT_TRUE(device.start());
  Future<StockWithdraw> answered = device.withdrawRice();
  // Attached before the loop is driven, so the answered step is reported as the answer completes.
  // A failed withdrawal reports no step and is caught by the assertion below.
  answered.onComplete([&child](const Future<StockWithdraw>& done) {
    if (!done.hasError()) child->step(testing::kAnsweredStep);
  });
  ASSERT_TRUE(testing::advanceUntilDone(device.loop, answered));
  ASSERT_FALSE(answered.hasError());
  testing::passStepsAfterAnswer(device.loop, *child);
}

// Each round answers one withdrawal over a file of its own and is killed
// at one of the steps after the answer: the restart finds the withdrawal
// with its stock taken off, once.
TEST(StockWithdrawKillTest, AKillAtAnyStepAfterTheAnswerLosesNeitherTheWithdrawalNorItsStock) {
  // The child carries the variable, so this stops it from starting children of its own.
  if (std::getenv(kWithdrawKillVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  // Three passes over the steps: the remainder below maps the rounds so that each step is hit
  // three times.
  constexpr int kRounds = 3 * testing::kStepsAfterAnswer;
  for (int round = 0; round < kRounds; ++round) {
    const int step = round % testing::kStepsAfterAnswer;
    // A folder per round keeps the expected numbers fixed. With a shared one, the second round
    // would find two withdrawals and a level of 996.
    const std::filesystem::path folder = temp.path() / std::to_string(round);
    std::filesystem::create_directories(folder);
    // The string names the child test by suite and test name, so renaming that test means changing
    // it here too. A fatal failure in the helper ends the loop instead of checking a folder in an
    // unknown state.
    ASSERT_NO_FATAL_FAILURE(testing::runChildKilledAfterAnswer(
        {kWithdrawKillVariable, "StockWithdrawKillChild.WithdrawsAndDiesAtTheNamedStep"}, folder, step));
    WithdrawDevice restarted(folder, 60);
    ASSERT_TRUE(restarted.start()) << "round " << round;
    EXPECT_EQ(restarted.withdraws.forStore(kWithdrawShop).size(), 1u)
        << "round " << round << ", killed at step " << step;
    // Expects 998. A lost level would fall back to the start stock and show 1000, and a withdrawal
    // taken off twice would show 996.
    EXPECT_EQ(restarted.ledger.of(kWithdrawRice), kWithdrawStartStock - kWithdrawQty)
        << "round " << round << ", killed at step " << step;
  }
}

}  // namespace
}  // namespace tamberlo
