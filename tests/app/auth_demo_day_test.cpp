/*
 * Checks what happens to a demo shop session when the shop's day ends. The world's clock starts
 * one minute before midnight, a demo session is put in place, the app is mounted on the till and
 * time is moved across midnight. The daily runtime should then swap the session for one of the new
 * day and send the app through the boot page back to the till, unless the user signs out in the
 * meantime.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "core/demo_shop.hpp"
#include "features/auth/demo_daily_runtime.hpp"
#include "tests/app/auth_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;

// 23:59 in shop time.
const DateTime kLastMinute = DateTime::utc(2026, 12, 15, 16, 59, 0);

// The store id is derived from the given time, so the session belongs to the shop day of that
// moment.
StoreSession demoSession(const DateTime& at) {
  StoreSession s;
  s.storeId = DemoShop::newTrialStoreId(at);
  s.storeName = std::string(DemoShop::kStoreName);
  s.staffId = "st_demo_owner";
  s.staffName = "เจ้าของร้านเดโม่";
  s.staffRole = StaffRole::owner;
  s.isAdmin = true;
  return s;
}

class DemoDayTest : public ::testing::Test {
 protected:
  // The clock starts at 16:59 UTC; shop time is seven hours ahead, which makes it 23:59.
  DemoDayTest() : world(QSize(1280, 720), kLastMinute) {}

  void signInDemo() {
    session = demoSession(kLastMinute);
    world.hub.sessionProvider.set(session);
    // With the catalogue already marked ready, the app can open on the till without passing
    // through boot first.
    world.hub.catalog.catalogReadyProvider.set(true);
  }

  AuthWorld world;
  StoreSession session;
};

TEST_F(DemoDayTest, MidnightResetsTheDemoShopAndLandsOnBoot) {
  signInDemo();
  world.mountApp("/till");
  ASSERT_EQ(world.path(), "/till");
  auto* runtime = world.find<DemoDailyRuntime>("demo_daily_runtime");
  ASSERT_TRUE(runtime);
  EXPECT_TRUE(runtime->showsBanner());

  // Where the till is each time the catalogue-ready flag changes.
  std::vector<std::pair<bool, std::string>> readiness;
  // Attached after the sign-in, so only the changes made by the reset are recorded.
  auto watch =
      world.hub.catalog.catalogReadyProvider.listen([&](bool ready) { readiness.emplace_back(ready, world.path()); });
  // Reaches 23:59:59, where nothing may have changed yet. The next 2 s lead to 00:00:01 of the new
  // day.
  world.harness.advance(59s);
  EXPECT_EQ(world.hub.sessionProvider.value(), session);
  world.harness.advance(2s);

  const auto& moved = world.hub.sessionProvider.value();
  ASSERT_TRUE(moved);
  // The id starts with the ten-digit demo code and the eight-digit day, here 20261216. The part
  // from position 18 on is kept, so the same trial simply moves to the next day.
  EXPECT_TRUE(moved->storeId.starts_with("081234567820261216"));
  EXPECT_EQ(moved->storeId.substr(18), session.storeId.substr(18));
  EXPECT_EQ(moved->staffId, session.staffId);
  // Reset, then loaded again on the boot page, which opens the till.
  EXPECT_EQ(readiness, (std::vector<std::pair<bool, std::string>>{{false, "/boot"}, {true, "/boot"}}));
  EXPECT_EQ(world.path(), "/till");
  EXPECT_EQ(world.hub.shopSettingsProvider.value().storeId, moved->storeId);
  const auto stored = world.preferences.getString("tamberlo_shop_session_v1");
  ASSERT_TRUE(stored);
  // The stored session must name the new shop as well, not just the one in memory.
  EXPECT_NE(stored->find(moved->storeId), std::string::npos);
}

TEST_F(DemoDayTest, TodaysSessionIsNotReset) {
  // 05:00 UTC is noon in the shop, far from midnight at either end, and the session is made for
  // that same day.
  world.clock.set(DateTime::utc(2026, 12, 15, 5, 0, 0));
  session = demoSession(world.clock.now());
  world.hub.sessionProvider.set(session);
  world.hub.catalog.catalogReadyProvider.set(true);
  world.mountApp("/till");
  world.harness.advance(5min);
  // Called by hand to give the runtime one more occasion to reset; none is due.
  world.find<DemoDailyRuntime>("demo_daily_runtime")->resumed();
  world.harness.settle();
  EXPECT_EQ(world.hub.sessionProvider.value(), session);
  EXPECT_EQ(world.path(), "/till");
}

TEST_F(DemoDayTest, SigningOutDuringTheResetStaysSignedOut) {
  signInDemo();
  world.mountApp("/till");
  // The staff reload is the reset's wait: the user signs out meanwhile.
  bool signedOut = false;
  auto signOut = world.hub.staffStoreProvider().listen([&] {
    // Ignores staff changes before midnight and acts only once, so the sign-out falls inside the
    // reset and is not repeated.
    if (signedOut ||
        world.clock.now().millisecondsSinceEpoch() < DemoShop::nextMidnight(kLastMinute).millisecondsSinceEpoch())
      return;
    signedOut = true;
    world.auth->context().signOutShop();
  });
  world.harness.advance(61s);
  // Without this check the test could pass although the listener never fired.
  ASSERT_TRUE(signedOut);
  EXPECT_FALSE(world.hub.sessionProvider.value());
  EXPECT_EQ(world.path(), "/login");
  // Leaves time for any remaining step of the reset, which must not bring the session back.
  world.harness.advance(2min);
  EXPECT_FALSE(world.hub.sessionProvider.value());
}

TEST_F(DemoDayTest, NoBannerWithoutADemoSession) {
  // Wraps a bare label instead of the whole app. The same runtime then has to show its banner as
  // soon as a demo session appears, without being mounted again.
  auto* runtime = world.harness.mount(static_cast<DemoDailyRuntime*>(world.auth->demoDaily(new QLabel("page"), [] {})));
  EXPECT_FALSE(runtime->showsBanner());
  signInDemo();
  world.harness.settle();
  EXPECT_TRUE(runtime->showsBanner());
}

}  // namespace
}  // namespace tamberlo
