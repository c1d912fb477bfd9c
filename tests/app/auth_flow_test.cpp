/*
 * Takes the login through its real widgets: shop code and password, the demo button, the staff PIN
 * sheet, the boot page and finally the till. Tests that need routing mount the whole app and read
 * its path, while those about single buttons mount only the login page and read the recorded
 * navigation. Signing in passes through worker threads, so the fixture keeps advancing the world
 * until a condition holds.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/auth/boot_loading_page.hpp"
#include "features/auth/demo_daily_runtime.hpp"
#include "features/auth/login_page.hpp"
#include "features/auth/register_shop_page.hpp"
#include "features/auth/staff_pin_gate.hpp"
#include "features/customer_display/header_bar.hpp"
#include "services/sync/sale_key.hpp"
#include "tests/app/auth_world.hpp"
#include "tests/support/test_dirs.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;

Product sampleProduct() {
  Product p;
  p.id = "p_sample";
  p.name = "น้ำดื่ม";
  p.price = 10;
  return p;
}

class AuthFlowTest : public ::testing::Test {
 protected:
  // Runs the loop (and the catalogue's worker threads) until `done` holds.
  bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    // The limit is measured in real time, because the worker threads need that, while each turn
    // moves the world's own time by 50 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      world.harness.advance(50ms);
      std::this_thread::yield();
    }
    // Asked once more so that a condition met in the last turn still counts. The condition
    // therefore runs several times and should have no side effects.
    return done();
  }
  // Null while no PIN sheet is open, which tests use to see it appear and close.
  StaffPinSheet* pinSheet() const { return world.find<StaffPinSheet>("staff_pin_sheet"); }
  LoginPage* login() const { return world.find<LoginPage>("login_page"); }
  // Demo button, then the owner's row: the PIN dialog waits for the PIN.
  void openDemoPinGate() {
    // The helpers return void because the ASSERT macros can only be used in functions that do.
    world.click("login_demo");
    ASSERT_TRUE(runUntil([&] { return pinSheet() != nullptr; }));
    world.click("staff_row_st_demo_owner");
  }
  void signInDemo() {
    openDemoPinGate();
    // Taken from the build settings, so the tests keep working when the build sets another PIN.
    world.type("staff_pin_field", QString::fromStdString(buildSettings().demoOwnerPin));
    world.pressEnter("staff_pin_field");
    // Waits for the till and not only for the session, because the boot page lies between the two.
    ASSERT_TRUE(runUntil([&] { return world.path() == "/till"; }));
  }

  AuthWorld world;
};

TEST_F(AuthFlowTest, DemoShopGoesThroughBootToTheTillWithAnEmptyCart) {
  world.mountApp();
  // A cart left by an earlier session.
  StoreSession seller;
  seller.storeId = "0891112222";
  seller.permissions = allStaffPermissions();
  world.hub.sessionProvider.set(seller);
  world.hub.tillCartProvider().addProduct(sampleProduct());
  world.hub.sessionProvider.set(std::nullopt);
  world.harness.settle();
  // The cart outlives the sign-out. Its being empty at the end is therefore the work of the demo
  // sign-in.
  ASSERT_FALSE(world.hub.tillCartProvider().state().lines.empty());

  // Yesterday's demo shop left its profile on the device.
  const std::string yesterday = "081234567820261214" + std::string(20, '7');
  // The id is built like a real one: the ten-digit demo code, the day 20261214 and a suffix of
  // twenty sevens. The clean-up has to recognise it as a demo shop of another day.
  world.preferences.setString("tamberlo_shop_profile_v1_" + yesterday, "{}");
  // ... and a sale of its day, beside a sale of a real shop.
  const std::string yesterdaysSale =
      std::string(pref_keys::kSaleRowPrefix) + SaleKey::of(yesterday, "s1").storageSuffix();
  // Same key prefix as the demo sale, but for a real shop. It proves that the clean-up goes by
  // shop and does not drop every sale row.
  const std::string shopSale = std::string(pref_keys::kSaleRowPrefix) + SaleKey::of("0891112222", "s2").storageSuffix();
  world.preferences.setString(yesterdaysSale, "{}");
  world.preferences.setString(shopSale, "{}");
  // Comes after the leftovers are stored, since the sign-in is what removes them.
  signInDemo();

  const auto& session = world.hub.sessionProvider.value();
  ASSERT_TRUE(session);
  EXPECT_TRUE(DemoShop::isIsolated(session->storeId));
  EXPECT_EQ(session->staffId, "st_demo_owner");
  EXPECT_TRUE(world.hub.catalog.catalogReadyProvider.value());
  EXPECT_TRUE(world.hub.tillCartProvider().state().lines.empty());
  EXPECT_FALSE(world.till.fence.isKnownFenced(session->storeId));
  EXPECT_TRUE(world.preferences.getString("tamberlo_shop_session_v1"));
  EXPECT_FALSE(world.preferences.getString("tamberlo_shop_profile_v1_" + yesterday));
  EXPECT_FALSE(world.preferences.getString(yesterdaysSale));
  EXPECT_TRUE(world.preferences.getString(shopSale));
}

TEST_F(AuthFlowTest, PinGateAnswersShortWrongAndCancel) {
  world.mountApp();
  openDemoPinGate();

  // Three digits are refused for their length, before the PIN itself is judged. This attempt is
  // sent with Enter and the next with the button, so both ways are covered.
  world.type("staff_pin_field", "705");
  world.pressEnter("staff_pin_field");
  EXPECT_EQ(pinSheet()->errorText(), "ใส่ PIN 4–6 หลัก");

  world.type("staff_pin_field", "1111");
  world.click("staff_pin_submit");
  EXPECT_EQ(pinSheet()->errorText(), "PIN ไม่ถูกต้อง");
  // A wrong PIN stays in the field. The text is also not "7051111", so type() replaces what was
  // there.
  EXPECT_EQ(world.find<QLineEdit>("staff_pin_field")->text(), "1111");

  world.click("staff_pin_cancel");
  EXPECT_FALSE(pinSheet());
  // Cancelling has to free the login page again: not busy, no message left over and the demo
  // button usable.
  EXPECT_FALSE(login()->busy());
  EXPECT_EQ(login()->message(), "");
  EXPECT_TRUE(world.find<QPushButton>("login_demo")->isEnabled());
  EXPECT_FALSE(world.hub.sessionProvider.value());
  EXPECT_EQ(world.path(), "/login");
}

TEST_F(AuthFlowTest, PinGateNeedsAStaffMemberFirst) {
  world.mountApp();
  world.click("login_demo");
  ASSERT_TRUE(runUntil([&] { return pinSheet() != nullptr; }));
  // Four digits pass the length rule, so the message can only come from the missing choice of
  // staff.
  world.type("staff_pin_field", "7052");
  world.pressEnter("staff_pin_field");
  EXPECT_EQ(pinSheet()->errorText(), "เลือกพนักงานก่อน");
}

TEST_F(AuthFlowTest, OtherShopCodesOnlyOpenTheWebBackOffice) {
  world.mountApp();
  world.type("login_shop_code", "0891112222");
  world.type("login_password", "secret");
  world.click("login_sell");
  world.click("login_google");
  world.click("login_apple");
  // Even with the demo shop's code filled in, the forgotten-password link leads to the web.
  world.type("login_shop_code", "0812345678");
  world.click("login_forgot");

  const std::string url = "https://" + buildSettings().webBackOfficeHost + "/#/login";
  // One entry for each of the four clicks: sell, Google, Apple and forgotten password. They all
  // open the same address.
  EXPECT_EQ(world.launcher.opened, std::vector<std::string>(4, url));
  EXPECT_FALSE(login()->busy());
  EXPECT_FALSE(pinSheet());
  EXPECT_FALSE(world.hub.sessionProvider.value());
  EXPECT_EQ(world.path(), "/login");
}

TEST_F(AuthFlowTest, RefusedBrowserNamesTheHost) {
  world.mountApp();
  world.launcher.refuse = true;
  world.type("login_shop_code", "0891112222");
  world.click("login_sell");
  // The message names the host so that the user can open it by hand.
  EXPECT_EQ(login()->message().toStdString(), "เปิดเบราว์เซอร์ไม่สำเร็จ กรุณาเข้า " + buildSettings().webBackOfficeHost);
}

TEST_F(AuthFlowTest, DemoCodeWithPlusSixtySixAndDashesSignsInLikeTheDemo) {
  world.mountApp();
  // Without spaces and dashes this is +66812345678; putting 0 in place of +66 gives 0812345678,
  // the demo code.
  world.type("login_shop_code", "+66 81-234-5678");
  world.type("login_password", "0000");
  world.pressEnter("login_password");
  EXPECT_EQ(login()->message(), "เบอร์โทรหรือรหัสผ่านไม่ถูกต้อง");
  // A wrong password for the demo code is answered on the page; it does not send the user to the
  // web as another shop's code would.
  EXPECT_TRUE(world.launcher.opened.empty());

  world.type("login_password", QString::fromStdString(buildSettings().demoOwnerPin));
  world.click("login_sell");
  // The right password does not sign in by itself: the PIN sheet still follows.
  EXPECT_TRUE(runUntil([&] { return pinSheet() != nullptr; }));
  EXPECT_TRUE(world.launcher.opened.empty());
}

TEST_F(AuthFlowTest, TwoDemoSignInsWorkInTwoShops) {
  world.mountApp();
  signInDemo();
  // A copy, since the session it comes from is cleared by the sign-out below.
  const std::string first = world.hub.sessionProvider.value()->storeId;

  world.auth->context().signOutShop();
  // Waits for the login page to return, because the second sign-in starts with its demo button.
  ASSERT_TRUE(runUntil([&] { return world.path() == "/login"; }));
  signInDemo();
  const std::string second = world.hub.sessionProvider.value()->storeId;

  EXPECT_NE(first, second);
  // The ids differ although both belong to the same day, so the two trials do not share their
  // data.
  EXPECT_TRUE(DemoShop::sameDay(first, second));
}

TEST_F(AuthFlowTest, SevenQuickVersionTapsOrALongPressOpenThePlatformAdministration) {
  // Mounted without the app, so navigation is only recorded and the same page stays in place for
  // the long press.
  world.harness.mount(world.auth->loginPage(world.navigation()));
  QWidget* version = world.find("login_version");
  for (int i = 0; i < 6; ++i) world.harness.click(version);
  // The pause starts the count again: six taps before it and six after make twelve, yet nothing
  // opens until the seventh tap of the second run.
  world.harness.advance(2100ms);
  for (int i = 0; i < 6; ++i) world.harness.click(version);
  EXPECT_TRUE(world.went.empty());
  world.harness.click(version);
  EXPECT_EQ(world.went, std::vector<std::string>{"/superadmin/login"});

  QTest::mousePress(version, Qt::LeftButton);
  world.harness.advance(LoginPage::kLongPress);
  QTest::mouseRelease(version, Qt::LeftButton);
  // Two entries in all, one from the taps and one from the press. Letting go of the button must
  // not add a third.
  EXPECT_EQ(world.went, std::vector<std::string>(2, "/superadmin/login"));
}

// The major.minor.patch of project(... VERSION ...) in CMakeLists.txt.
std::string cmakeProjectVersion() {
  std::ifstream file(::tamberlo::testing::testSourceDir() + "/CMakeLists.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::smatch found;
  // Needs a name of its own because the match results point into this string and are read after
  // the search.
  const std::string source = text.str();
  if (!std::regex_search(source, found, std::regex(R"(project\(tamberlo VERSION (\d+\.\d+\.\d+))"))) return "<none>";
  return found[1].str();
}

TEST_F(AuthFlowTest, TheLoginPageAndTheCustomerDisplayShowTheProjectsVersion) {
  world.harness.mount(world.auth->loginPage(world.navigation()));
  const QString login = world.find<QLabel>("login_version")->text();
  StateHolder<bool> reducedMotion(false);
  CustomerDisplayServices services{world.harness.scheduler(), world.clock, testing::testAssets(), {}, reducedMotion};
  // Never mounted, as only the text of its version label is needed.
  HeaderBar display(services);
  const QString displayLine = display.findChild<QLabel*>("customer_display_version")->text();

  // With a project version of 1.2.3 the login page shows "v1.2.3", and the display puts its own
  // prefix before that same text.
  EXPECT_EQ(login.toStdString(), "v" + cmakeProjectVersion());
  EXPECT_EQ(displayLine, "CD · SUNMI " + login);
}

TEST_F(AuthFlowTest, RegisterAndPrivacyOpenOnTop) {
  world.harness.mount(world.auth->loginPage(world.navigation()));
  world.click("login_register");
  world.click("login_privacy");
  // Both are recorded as pushed, not as went, so the login page stays underneath. The first is a
  // route, the second a page given directly.
  EXPECT_EQ(world.pushed, (std::vector<std::string>{"/register-shop", "AccountPrivacyPage"}));
}

TEST_F(AuthFlowTest, WelcomePanelOnlyFromAThousandPixels) {
  world.mountApp();
  EXPECT_TRUE(login()->showsWelcome());
  // One pixel below the threshold. The mounted page has to react to the resize itself, without
  // being built again.
  world.harness.resize(QSize(999, 720));
  world.harness.settle();
  EXPECT_FALSE(login()->showsWelcome());
}

}  // namespace
}  // namespace tamberlo
