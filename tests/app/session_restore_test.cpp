/*
 * Drives restoreSession with promises the test settles by hand, so the state holders can be
 * checked both before and after a source answers. RestoreWorld owns the holders, the logger and
 * the flags, and the callbacks from sources() write back into it, so it has to outlive the run. A
 * test starts the run, settles the shop promise and, for the customer display, the settings
 * promise, then checks which holders changed. Failures are expected in the log, while the returned
 * future still ends without an error.
 */
#include "app/session_restore.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/log/memory_logger.hpp"

namespace tamberlo {
namespace {

StoreSession restoredShopSession() {
  return StoreSession{.storeId = "0812345678", .storeName = "ร้านทดสอบ", .staffId = "s1"};
}

// A world whose restore sources answer when the test says so.
struct RestoreWorld {
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<bool> catalogReady{true};
  StateHolder<std::optional<SuperAdminSession>> superAdmin;
  MemoryLogger logger;
  Promise<std::optional<StoreSession>> shop;
  Promise<void> settings;
  // Present by default, so a normal run finds an admin session unless the test resets this first.
  // It is read when the callback runs, not when sources() is built.
  std::optional<SuperAdminSession> storedAdmin = SuperAdminSession{};
  bool superAdminRead = false;
  int warmups = 0;
  // Looked up through a callback at each check, so a change made after run() has started still
  // counts.
  bool present = true;
  // Stays empty until the settings callback runs, so it shows both whether that step was reached
  // and for which shop.
  std::optional<std::string> hydratedFor;

  SessionRestoreSources sources() {
    return {
        .loadShop = [this] { return shop.future(); },
        .loadSuperAdmin =
            [this] {
              superAdminRead = true;
              return Future<std::optional<SuperAdminSession>>::value(storedAdmin);
            },
        .hydrateShopSettings =
            [this](const StoreSession& s) {
              hydratedFor = s.storeId;
              return settings.future();
            },
        .warmupNotifications =
            [this] {
              ++warmups;
              return Future<void>::done();
            },
    };
  }

  Future<void> run(bool customerDisplayOnly) {
    return restoreSession(
        sources(), {session, catalogReady, superAdmin}, customerDisplayOnly, [this] { return present; }, logger);
  }
};

TEST(RestoreSession, NormalModeSetsTheSessionAndSendsTheCatalogueBackToLoading) {
  RestoreWorld world;
  auto done = world.run(false);
  EXPECT_FALSE(done.isDone());
  world.shop.setValue(std::optional<StoreSession>(restoredShopSession()));
  ASSERT_TRUE(done.isDone());
  EXPECT_EQ(world.session.value(), restoredShopSession());
  EXPECT_FALSE(world.catalogReady.value());
  // The settings promise is never settled in this test, so a run that waited for it could not have
  // finished above.
  EXPECT_FALSE(world.hydratedFor);
  EXPECT_TRUE(world.superAdmin.value());
  EXPECT_EQ(world.warmups, 1);
}

TEST(RestoreSession, WithoutAStoredShopKeepsTheInitialValues) {
  RestoreWorld world;
  world.storedAdmin.reset();
  auto done = world.run(false);
  // An empty optional is a successful load without a session, so the later steps still run, unlike
  // after setError.
  world.shop.setValue(std::optional<StoreSession>());
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(world.session.value());
  EXPECT_TRUE(world.catalogReady.value());
  EXPECT_FALSE(world.superAdmin.value());
  EXPECT_TRUE(world.superAdminRead);
  EXPECT_EQ(world.warmups, 1);
}

TEST(RestoreSession, CustomerDisplayMarksTheCatalogueReadyOnlyAfterTheSettingsLoad) {
  RestoreWorld world;
  // Starts from false, so the true at the end can only have been written by the run.
  world.catalogReady.set(false);
  auto done = world.run(true);
  world.shop.setValue(std::optional<StoreSession>(restoredShopSession()));
  EXPECT_EQ(world.hydratedFor, "0812345678");
  EXPECT_FALSE(world.catalogReady.value());
  EXPECT_FALSE(done.isDone());
  world.settings.setValue();
  ASSERT_TRUE(done.isDone());
  EXPECT_TRUE(world.catalogReady.value());
  // The customer display reads no platform-admin session and asks no permission.
  EXPECT_FALSE(world.superAdminRead);
  EXPECT_EQ(world.warmups, 0);
}

TEST(RestoreSession, AFailureAfterTheSessionWasSetKeepsItAndEndsNormally) {
  RestoreWorld world;
  auto done = world.run(true);
  world.shop.setValue(std::optional<StoreSession>(restoredShopSession()));
  world.settings.setError(std::runtime_error("profile unreadable"));
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(done.hasError());
  EXPECT_EQ(world.session.value(), restoredShopSession());
  EXPECT_TRUE(world.catalogReady.value()) << "flag left as it was before the failed step";
  EXPECT_TRUE(world.logger.contains("session restore failed: "));
  EXPECT_TRUE(world.logger.contains("profile unreadable"));
}

TEST(RestoreSession, AFailedLoadIsLoggedAndSkipsTheRest) {
  RestoreWorld world;
  auto done = world.run(false);
  world.shop.setError(std::runtime_error("store broken"));
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(done.hasError());
  EXPECT_FALSE(world.superAdminRead);
  EXPECT_EQ(world.warmups, 0);
  EXPECT_TRUE(world.logger.contains("session restore failed: "));
}

TEST(RestoreSession, ARemovedComponentGetsNoWrites) {
  RestoreWorld world;
  auto done = world.run(false);
  // Cleared while the load is still pending: the presence check has to come after the wait,
  // because one made only at the start would have passed.
  world.present = false;
  world.shop.setValue(std::optional<StoreSession>(restoredShopSession()));
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(world.session.value());
  EXPECT_TRUE(world.catalogReady.value());
  EXPECT_FALSE(world.superAdminRead);
}

}  // namespace
}  // namespace tamberlo
