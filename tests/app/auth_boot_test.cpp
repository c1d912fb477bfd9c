/*
 * Runs the boot page and the background shop sync inside an AuthWorld, which records navigation in
 * its went list and lets a test move time forward. A test sets the session, mounts the page,
 * advances the time and then checks the label, progress and destinations. Two helpers stall the
 * boot at chosen points: one holds the settings load on a promise, the other keeps knocking the
 * catalogue-ready flag down. The last tests call the background sync directly with replaced pull
 * functions.
 */
#include <gtest/gtest.h>

#include <QProgressBar>

#include "features/auth/boot_loading_page.hpp"
#include "tests/app/auth_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;

constexpr const char* kShop = "0891112222";

// The shop id is fixed and only staff and shop name vary, so a case can change one part of the
// session at a time.
StoreSession bootSession(std::string staffId = "st_owner", std::string name = "ร้านทดสอบ") {
  StoreSession s;
  s.storeId = kShop;
  s.storeName = std::move(name);
  s.staffId = std::move(staffId);
  s.staffRole = StaffRole::owner;
  s.isAdmin = true;
  return s;
}

class BootTest : public ::testing::Test {
 protected:
  // The session has to be set before this call, because a page mounted without one goes straight
  // to login.
  BootLoadingPage* mount() {
    page = world.harness.mount(static_cast<BootLoadingPage*>(world.auth->bootPage(world.navigation())));
    world.settleWorkers();
    return page;
  }
  // Holds the settings load until the test releases it.
  void holdSettings() {
    // Affects only loads that start after this call. They stay pending until held gets its value.
    world.settings.hydration().loaders().shopProfileLoaderProvider = [this](StoreSession, bool) {
      return held.future();
    };
  }
  // Keeps the catalogue from ever being ready.
  Subscription neverReady() {
    // Setting false from inside the listener notifies it again, but with false, so the nesting
    // ends there. Callers keep the returned subscription for the rest of the test.
    return world.hub.catalog.catalogReadyProvider.listen([this](bool ready) {
      if (ready) world.hub.catalog.catalogReadyProvider.set(false);
    });
  }

  AuthWorld world;
  BootLoadingPage* page = nullptr;
  Promise<std::optional<ShopSettings>> held;
};

TEST_F(BootTest, WithoutASessionGoesToLogin) {
  mount();
  EXPECT_EQ(world.went, std::vector<std::string>{"/login"});
}

TEST_F(BootTest, PreparesTheShopAndOpensTheTill) {
  world.hub.sessionProvider.set(bootSession());
  mount();
  world.run(100ms);
  // Comparing the whole list also proves that the page navigated exactly once.
  EXPECT_EQ(world.went, std::vector<std::string>{"/till"});
  EXPECT_TRUE(world.hub.catalog.catalogReadyProvider.value());
  EXPECT_EQ(page->label(), "พร้อมขายแล้ว");
  EXPECT_DOUBLE_EQ(page->progress(), 0.95);
}

TEST_F(BootTest, CatalogueNeverReadyFailsAfterThirtySecondsAndRetryStartsAgain) {
  world.hub.sessionProvider.set(bootSession());
  auto blocked = neverReady();
  mount();
  // 29 s stays below the thirty-second limit and the next 2 s pass it, so the failure is pinned to
  // that window.
  world.run(29s);
  EXPECT_FALSE(page->failed());
  EXPECT_LE(page->progress(), 0.9);
  world.run(2s);
  ASSERT_TRUE(page->failed());
  EXPECT_EQ(page->errorText().toStdString(), std::string("Bad state: ") + BootLoadingPage::kTimeoutText);
  EXPECT_EQ(page->label(), "โหลดข้อมูลไม่สำเร็จ");
  EXPECT_TRUE(world.went.empty());

  // Held only now, after the failure, so that the retry stops at the settings step and its label
  // can be read.
  holdSettings();
  std::vector<int> shown;
  QObject::connect(world.find<QProgressBar>("boot_progress"), &QProgressBar::valueChanged,
                   [&](int value) { shown.push_back(value); });
  world.click("boot_retry");
  EXPECT_FALSE(page->failed());
  // The first recorded value is 100, so the bar started over instead of going on from where the
  // failed attempt had left it.
  EXPECT_EQ(shown, (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(page->label(), "กำลังโหลดข้อมูลและการตั้งค่าร้าน…");
}

TEST_F(BootTest, ProgressCreepsToNinetyAtMost) {
  world.hub.sessionProvider.set(bootSession());
  auto blocked = neverReady();
  mount();
  world.run(3s);
  // The bar climbs quickly and then levels off: above 0.85 after 3 s, and still 0.9 after 29 s.
  // The total stays under thirty seconds so that the timeout does not interfere.
  EXPECT_GT(page->progress(), 0.85);
  world.run(26s);
  EXPECT_NEAR(page->progress(), 0.9, 1e-9);
}

TEST_F(BootTest, ASessionSwitchStopsSilentlyARenameDoesNot) {
  struct Case {
    const char* name;
    StoreSession next;
    bool reachesTill;
  };
  // A rename keeps shop and staff, so the boot carries on. Another staff member on the same shop
  // already counts as a switch. The empty session stands for signing out, which is set as nullopt
  // below.
  for (const Case& c :
       {Case{"rename", bootSession("st_owner", "ชื่อใหม่"), true}, Case{"other staff", bootSession("st_cashier"), false},
        Case{"signed out", StoreSession{}, false}}) {
    SCOPED_TRACE(c.name);
    AuthWorld local;
    local.settings.hydration().loaders().shopProfileLoaderProvider = [&](StoreSession, bool) { return held.future(); };
    // The previous case has already fulfilled its promise, so each case needs a fresh one before
    // the page is mounted and asks for the future.
    held = {};
    local.hub.sessionProvider.set(bootSession());
    auto* boot = local.harness.mount(static_cast<BootLoadingPage*>(local.auth->bootPage(local.navigation())));
    local.settleWorkers();
    const QString labelBefore = boot->label();
    if (c.next.storeId.empty()) {
      local.hub.sessionProvider.set(std::nullopt);
    } else {
      local.hub.sessionProvider.set(c.next);
    }
    // Released only after the session has changed, so the boot resumes from its wait and finds a
    // different session.
    held.setValue(std::optional<ShopSettings>());
    // Longer than the timeout: a boot that had stopped but left its timer running would show the
    // failure here.
    local.run(31s);
    EXPECT_EQ(local.went, c.reachesTill ? std::vector<std::string>{"/till"} : std::vector<std::string>{});
    EXPECT_FALSE(boot->failed());
    if (!c.reachesTill) EXPECT_EQ(boot->label(), labelBefore);
  }
}

TEST_F(BootTest, BackToLoginSignsOut) {
  world.hub.sessionProvider.set(bootSession());
  auto blocked = neverReady();
  mount();
  // Passing the timeout brings up the failed state, from which the user can go back to login.
  world.run(31s);
  world.click("boot_back_to_login");
  EXPECT_FALSE(world.hub.sessionProvider.value());
  EXPECT_EQ(world.went, std::vector<std::string>{"/login"});
}

TEST_F(BootTest, OneHungPullHoldsBackNoOther) {
  // Never fulfilled, so the couriers pull can only end by being given up.
  Promise<ShopCloudSyncResult> hung;
  std::vector<std::string> started;
  AuthContext& c = world.auth->context();
  c.pullCouriers = [&](std::string) { return hung.future(); };
  c.pullShelfOrder = [&](std::string id) {
    started.push_back("shelf " + id);
    return Future<ShopCloudSyncResult>::value({.ok = true});
  };
  c.pullCategoryOrder = [&](std::string id) {
    started.push_back("category " + id);
    throw std::runtime_error("offline");
    // Never reached, but it gives the lambda its return type; with the throw alone that would be
    // void and would not fit the callback.
    return Future<ShopCloudSyncResult>::value({});
  };
  Future<void> sync = backgroundShopSync(c, kShop);
  world.run(100ms);
  EXPECT_EQ(started, (std::vector<std::string>{"shelf 0891112222", "category 0891112222"}));
  EXPECT_TRUE(world.logger.contains("boot-bg categoryOrder sync: offline"));
  // After 100 ms the sync still waits for the hung pull. Within the next 12 s it gives up, logs
  // the couriers line and completes.
  EXPECT_FALSE(sync.isDone());
  world.run(12s);
  EXPECT_TRUE(sync.isDone());
  EXPECT_TRUE(world.logger.contains("boot-bg couriers sync: "));
}

TEST_F(BootTest, NoPullsForTheDemoShopOrADeviceOnlyShop) {
  int pulls = 0;
  AuthContext& c = world.auth->context();
  c.pullShelfOrder = [&](std::string) {
    ++pulls;
    return Future<ShopCloudSyncResult>::value({.ok = true});
  };
  world.run(10ms);
  backgroundShopSync(c, "0812345678");
  // Makes the second shop a device-only one, and waits until that is done before its sync starts.
  world.settle(world.till.scope.installForNewAccount("0893334444"));
  backgroundShopSync(c, "0893334444");
  // Longer than the 12 s in which the test above sees a hung sync finish, so a delayed pull would
  // have been counted too.
  world.run(13s);
  EXPECT_EQ(pulls, 0);
}

}  // namespace
}  // namespace tamberlo
