/*
 * Drives the maintenance notices and the device health reports against a cloud store that the
 * tests write to and read back. control() writes the switch document and lets time pass, after
 * which the view's cover or banner is read; health() reads the report stored under the shop and
 * the device id kept in the preferences. A first report falls at the mount and the next ones two
 * minutes apart, so the order of sign-in and mount decides whether a test sees a report at once or
 * waits for a tick.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "features/auth/system_maintenance_view.hpp"
#include "features/auth/system_runtime.hpp"
#include "tests/app/auth_world.hpp"
#include "tests/support/cloud_documents.hpp"
#include "ui/images/product_thumb_bytes.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;
using testing::cloudDocument;
using testing::putCloudDocument;
using Json = nlohmann::ordered_json;

constexpr const char* kRuntimeShop = "0891112222";

StoreSession ownerOf(const std::string& shop) {
  return StoreSession{
      .storeId = shop, .storeName = "ร้านป้าแดง", .staffId = "st_1", .staffName = "แก้ว", .staffRole = StaffRole::owner};
}

// Saves the window's picture for review under /tmp/shots/57 as well.
void keepShot(testing::WidgetHarness& harness, const QString& name) {
  const QString path = harness.savePng(name);
  QDir().mkpath("/tmp/shots/57");
  // QFile::copy refuses to overwrite, so an earlier run's picture has to go first or it would stay
  // in place of the new one.
  QFile::remove("/tmp/shots/57/" + name + ".png");
  QFile::copy(path, "/tmp/shots/57/" + name + ".png");
}

class SystemRuntimeTest : public ::testing::Test {
 protected:
  explicit SystemRuntimeTest(QSize size = QSize(1280, 720)) : world(size) {}

  void control(const Json& data) {
    putCloudDocument(world.cloudStore, "systemControl/public", data);
    world.run(200ms);
  }
  SystemRuntime* runtime() { return world.find<SystemRuntime>("system_runtime"); }
  SystemMaintenanceView& view() { return runtime()->view(); }
  QString coverText() { return world.find<QLabel>("maintenance_cover_text")->text(); }
  QString bannerText() { return world.find<QLabel>("maintenance_banner")->text(); }
  std::string deviceId() { return world.preferences.getString(pref_keys::kDiagnosticsDeviceId).value_or(""); }
  // Needs a report to have run first: without a device id the path ends at the underscore and
  // names no device's document.
  std::string healthPath(const std::string& shop = kRuntimeShop) { return "deviceHealth/" + shop + "_" + deviceId(); }
  // A removed document reads as null JSON, so tests delete the report and look for null to see
  // that no new one came.
  Json health(const std::string& shop = kRuntimeShop) { return cloudDocument(world.cloudStore, healthPath(shop)); }
  // The runtime around a plain page, away from the router's own cloud work.
  SystemRuntime* mountRuntime() {
    auto* mounted = world.harness.mount(static_cast<SystemRuntime*>(world.auth->system(new QLabel("page"))));
    // The first report passes within this run, so a shop that signs in later is reported at the
    // next tick.
    world.run(200ms);
    return mounted;
  }
  void signIn(const std::string& shop = kRuntimeShop) {
    world.hub.sessionProvider.set(ownerOf(shop));
    world.run(500ms);
  }

  AuthWorld world;
};

TEST_F(SystemRuntimeTest, TheSwitchTakesOnlyTheFlagTrueAndShowsAnyMessageAsText) {
  world.mountApp("/login");
  ASSERT_TRUE(runtime()->started());
  EXPECT_FALSE(view().showsCover());
  struct Case {
    Json control;
    bool cover;
    const char* text;
  };
  // Braced pairs with a string first become a JSON object; empty braces would give null, hence the
  // spelled-out Json::object().
  const std::vector<Case> cases = {
      {{{"maintenance", "true"}, {"message", "x"}}, false, ""},
      {{{"maintenance", true}, {"message", 42}}, true, "42"},
      {{{"maintenance", true}, {"message", nullptr}}, true, SystemMaintenanceView::kDefaultMessage},
      {{{"maintenance", true}, {"message", "<b>ปิด 10 นาที</b>"}}, true, "<b>ปิด 10 นาที</b>"},
      {{{"maintenance", 1}}, false, ""},
      {Json::object(), false, ""},
  };
  // The cases share one runtime, so a case also starts from what the one before left: the number 1
  // has to take down the cover that the fourth case put up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.dump());
    control(c.control);
    EXPECT_EQ(view().showsCover(), c.cover);
    EXPECT_FALSE(view().showsBanner());
    if (c.cover) EXPECT_EQ(coverText(), QString::fromUtf8(c.text));
  }
}

TEST_F(SystemRuntimeTest, ASignedInShopSeesTheBannerAndTheCoverReturnsAtSignOut) {
  world.hub.sessionProvider.set(ownerOf(kRuntimeShop));
  world.hub.catalog.catalogReadyProvider.set(true);
  world.mountApp("/till");
  control({{"maintenance", true}, {"message", "ปิดปรับปรุง 22:00–23:00"}});
  EXPECT_TRUE(view().showsBanner());
  EXPECT_FALSE(view().showsCover());
  EXPECT_EQ(bannerText(), "ปิดปรับปรุง 22:00–23:00 · ร้านที่เปิดอยู่ยังขายและซิงค์ได้");
  // The control document stays as it is here; the change of session alone has to turn the banner
  // into the cover.
  world.auth->context().signOutShop();
  world.run(500ms);
  EXPECT_EQ(world.path(), "/login");
  EXPECT_FALSE(view().showsBanner());
  EXPECT_TRUE(view().showsCover());
  control({{"maintenance", false}});
  EXPECT_FALSE(view().showsCover());
}

TEST_F(SystemRuntimeTest, TheLoginPageUnderTheCoverTakesNoClickOrKey) {
  world.mountApp("/login");
  control({{"maintenance", true}});
  ASSERT_TRUE(view().showsCover());
  auto* code = world.find<QLineEdit>("login_shop_code");
  // QTest sends keys to the widget it is given, whatever has the focus, so an empty text shows
  // that the field itself takes none.
  QTest::keyClicks(code, "0812");
  QTest::mouseClick(world.find("login_register"), Qt::LeftButton);
  QTest::mouseClick(world.find("login_demo"), Qt::LeftButton);
  world.run(500ms);
  EXPECT_EQ(code->text(), "");
  EXPECT_EQ(world.path(), "/login");
  EXPECT_FALSE(world.hub.sessionProvider.value());
  // A keyboard wedge types into whatever has focus: the cover.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->objectName(), "maintenance_cover");
  QTest::keyClicks(focus, "8850999");
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_EQ(code->text(), "");
  control({{"maintenance", false}});
  QTest::keyClicks(code, "0812");
  EXPECT_FALSE(code->text().isEmpty()) << "usable again once maintenance ends";
}

TEST_F(SystemRuntimeTest, ReportsEveryTwoMinutesForTheSignedInShopOnly) {
  mountRuntime();
  signIn();
  EXPECT_TRUE(deviceId().empty()) << "the first report ran before the sign-in; the next tick reports";
  // Mount and sign-in have used 0.7 s, so this ends at 118.7 s, before the tick at 120 s, and the
  // next 2 s reach 120.7 s.
  world.run(118s, 1s);
  EXPECT_TRUE(deviceId().empty());
  world.run(2s, 1s);
  ASSERT_FALSE(deviceId().empty());
  EXPECT_EQ(health()["version"], "v1.1.3");
  EXPECT_EQ(health()["platform"], "windows");
  // Each turn lasts 120 s and keeps the 0.7 s offset: the first checks at 238.7 s and 240.7 s,
  // around the tick at 240 s. Removing the report beforehand makes its return visible.
  for (int tick = 0; tick < 3; ++tick) {
    world.cloudStore.commit({WriteOperation::remove(DocumentPath(healthPath()))});
    world.run(118s, 1s);
    EXPECT_TRUE(health().is_null()) << tick;
    world.run(2s, 1s);
    EXPECT_EQ(health()["storeId"], kRuntimeShop) << tick;
  }
  world.auth->context().signOutShop();
  world.cloudStore.commit({WriteOperation::remove(DocumentPath(healthPath()))});
  world.run(130s, 1s);
  EXPECT_TRUE(health().is_null()) << "a sign-out skips the reports";
}

TEST_F(SystemRuntimeTest, ASessionAtTheFirstShowReportsAtOnce) {
  world.hub.sessionProvider.set(ownerOf(kRuntimeShop));
  mountRuntime();
  world.run(1s);
  EXPECT_EQ(health()["storeId"], kRuntimeShop);
}

TEST_F(SystemRuntimeTest, AHungCommandReadEndsAtSixSecondsAndTheNextTickReports) {
  world.hub.sessionProvider.set(ownerOf(kRuntimeShop));
  mountRuntime();
  world.run(500ms);
  // The first report has run by now and made the device id this path needs. The marker is a field
  // that reports don't write, so it tells whether the document was replaced.
  putCloudDocument(world.cloudStore, healthPath(), {{"marker", true}});
  // The next tick's command read never answers.
  world.run(119s, 1s);
  // Set at 119.7 s, so the request that hangs is the one of the tick at 120 s. The runs that
  // follow end at 127.2 s, past the six seconds the read is given.
  world.till.client.faults().hangNext(1);
  world.run(1500ms, 100ms);
  world.run(6s, 100ms);
  EXPECT_EQ(health()["marker"], true) << "no health write after a failed command read";
  world.run(120s, 1s);
  // Indexing an absent key of a non-const Json yields null, so this holds once a report has
  // replaced the whole document instead of merging into it.
  EXPECT_TRUE(health()["marker"].is_null());
  EXPECT_EQ(health()["storeId"], kRuntimeShop);
}

TEST_F(SystemRuntimeTest, AClearImageCacheCommandEmptiesTheCachesOnceAndIsReported) {
  world.hub.sessionProvider.set(ownerOf(kRuntimeShop));
  mountRuntime();
  world.run(500ms);
  const QString photo = "data:image/png;base64,iVBORw0KGgo=";
  ASSERT_TRUE(ProductThumbBytes::bytesForDataUrl(photo));
  ASSERT_TRUE(ProductThumbBytes::isCached(photo));
  const std::string commandPath = "deviceCommands/" + std::string(kRuntimeShop) + "_" + deviceId();
  putCloudDocument(world.cloudStore, commandPath, {{"operation", "clear_image_cache"}, {"nonce", "n1"}});
  world.run(120s, 1s);
  EXPECT_FALSE(ProductThumbBytes::isCached(photo));
  EXPECT_EQ(health()["lastImageCacheCommand"], "n1");
  ProductThumbBytes::bytesForDataUrl(photo);
  world.run(120s, 1s);
  EXPECT_TRUE(ProductThumbBytes::isCached(photo)) << "the same nonce does nothing";
  // The cache is static and outlives the test; it is emptied here so that later tests don't find
  // the photo.
  ProductThumbBytes::clear();
}

TEST_F(SystemRuntimeTest, TheDemoShopNeverReports) {
  mountRuntime();
  signIn(DemoShop::newTrialStoreId(world.clock.now()));
  // Passes the ticks at 120 s and 240 s with a session present, so the demo shop id is what keeps
  // the reports away.
  world.run(250s, 1s);
  EXPECT_TRUE(deviceId().empty());
}

TEST_F(SystemRuntimeTest, RemovalEndsTheTimerAndTheWatch) {
  world.hub.sessionProvider.set(ownerOf(kRuntimeShop));
  SystemRuntime* runtime = mountRuntime();
  ASSERT_TRUE(runtime->started());
  world.run(500ms);
  ASSERT_FALSE(health().is_null());
  world.harness.navigator().remove(world.harness.navigator().top());
  world.harness.settle();
  world.cloudStore.commit({WriteOperation::remove(DocumentPath(healthPath()))});
  // Gives a watch that outlived its runtime something to act on; the local pointer isn't used
  // after the removal.
  control({{"maintenance", true}});
  world.run(250s, 1s);
  EXPECT_TRUE(health().is_null());
}

TEST_F(SystemRuntimeTest, WithoutAnInitialisedCloudNoNoticeEverShows) {
  SystemRuntimeSources sources{.shared = world.hub,
                               .sales = [this]() -> MemorySaleQueue& { return world.hub.saleQueueProvider(); },
                               .preferences = world.preferences,
                               .documents = world.till.client.documents(),
                               .scope = world.till.scope,
                               .scheduler = world.harness.scheduler(),
                               .cloudInitialized = [] { return false; }};
  auto* runtime = world.harness.mount(new SystemRuntime(sources, new QLabel("page")));
  control({{"maintenance", true}});
  signIn();
  world.run(130s, 1s);
  EXPECT_FALSE(runtime->started());
  EXPECT_FALSE(runtime->view().showsCover());
  EXPECT_TRUE(deviceId().empty());
}

class SystemRuntimeShotTest : public SystemRuntimeTest, public ::testing::WithParamInterface<QSize> {
 protected:
  SystemRuntimeShotTest() : SystemRuntimeTest(GetParam()) {}
};

TEST_P(SystemRuntimeShotTest, TheCoverOverTheLoginPage) {
  world.mountApp("/login");
  control({{"maintenance", true}, {"message", "ระบบคลาวด์กำลังย้ายเครื่อง จะกลับมาประมาณ 21:30 น."}});
  ASSERT_TRUE(view().showsCover());
  // The size is part of the name, as in maintenance_cover_390x844, so the sizes don't overwrite
  // one another's picture.
  keepShot(world.harness, QString("maintenance_cover_%1x%2").arg(GetParam().width()).arg(GetParam().height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SystemRuntimeShotTest, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
