/*
 * Puts each page into a chosen state by clicks, typed text or a prepared session, then saves a
 * picture of the window. The pictures are not compared with anything: a test fails when the grab
 * is empty, the save fails or a widget is missing. Each test builds its own AuthWorld, because the
 * window size is the test parameter.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "core/demo_shop.hpp"
#include "features/auth/boot_loading_page.hpp"
#include "features/auth/totp_gate.hpp"
#include "tests/app/auth_world.hpp"

// Renders the sign-in screens for review, at the two window sizes the
// screens are designed for, into <build>/screenshots/.
namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::AuthWorld;

class AuthScreensTest : public ::testing::TestWithParam<QSize> {
 protected:
  // Gives "_1280x720" for the wide window, so the two sizes of one screen do not overwrite each
  // other.
  QString suffix() const { return QString("_%1x%2").arg(GetParam().width()).arg(GetParam().height()); }
  void save(AuthWorld& world, const QString& name) {
    const QImage shot = world.harness.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_FALSE(world.harness.savePng(name + suffix()).isEmpty());
  }
};

TEST_P(AuthScreensTest, Login) {
  AuthWorld world(GetParam());
  world.mountApp();
  save(world, "login");
}

TEST_P(AuthScreensTest, StaffPin) {
  AuthWorld world(GetParam());
  world.mountApp();
  world.click("login_demo");
  world.run(200ms);
  world.click("staff_row_st_demo_owner");
  // type() clears the field first, so the field ends with 705, not 70705, and Enter submits three
  // digits.
  world.type("staff_pin_field", "70");
  world.type("staff_pin_field", "705");
  world.pressEnter("staff_pin_field");
  save(world, "staff_pin");
}

TEST_P(AuthScreensTest, BootAndItsFailure) {
  AuthWorld world(GetParam());
  StoreSession session;
  session.storeId = "0891112222";
  session.storeName = "ร้านป้าแดงของชำ";
  session.staffId = "st_owner";
  world.hub.sessionProvider.set(session);
  // Sets the ready flag back to false whenever it turns true, which keeps the boot page waiting
  // for the catalog.
  auto blocked = world.hub.catalog.catalogReadyProvider.listen([&](bool ready) {
    if (ready) world.hub.catalog.catalogReadyProvider.set(false);
  });
  world.harness.mount(world.auth->bootPage(world.navigation()));
  world.harness.advance(2s);
  save(world, "boot");
  // Brings the wait to 32 s of virtual time, for the picture of the failed boot.
  world.harness.advance(30s);
  save(world, "boot_failed");
}

TEST_P(AuthScreensTest, Register) {
  AuthWorld world(GetParam());
  world.harness.mount(world.auth->registerShopPage(world.navigation(), ""));
  world.type("register_shop_name", "ร้านป้าแดงของชำ");
  world.type("register_phone", "089");
  world.type("register_password", "ab");
  world.type("register_confirm", "abc");
  world.click("register_submit");
  world.run(200ms);
  save(world, "register");
}

TEST_P(AuthScreensTest, TotpGate) {
  AuthWorld world(GetParam());
  world.mountApp();
  // The gate opens over the login page, so the app must be mounted first. Its future is dropped,
  // since just the picture matters.
  showTotpGate(world.find("login_page"), "JBSWY3DPEHPK3PXP", world.clock, world.logger);
  world.harness.settle();
  world.type("totp_code", "12345");
  world.pressEnter("totp_code");
  save(world, "totp_gate");
}

TEST_P(AuthScreensTest, DemoBanner) {
  AuthWorld world(GetParam());
  StoreSession session;
  session.storeId = DemoShop::newTrialStoreId(world.clock.now());
  session.storeName = std::string(DemoShop::kStoreName);
  session.staffId = "st_demo_owner";
  // The session is set before the app is mounted, so the router starts at /boot with the trial
  // shop signed in.
  world.hub.sessionProvider.set(session);
  world.mountApp("/boot");
  world.run(500ms);
  save(world, "demo_banner");
}

// GoogleTest allows letters, digits and underscores in these names, and they must be unique;
// "390x844" meets both rules.
INSTANTIATE_TEST_SUITE_P(Sizes, AuthScreensTest, ::testing::Values(QSize(1280, 720), QSize(390, 844)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace tamberlo
