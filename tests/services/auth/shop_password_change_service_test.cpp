/*
 * Checks how a shop password change behaves for a shop kept on the device and for one kept in the
 * cloud. The fixture turns four strings into a full request, and the service picks the way from
 * the shop's stored account. Locally the passwords are trimmed and checked against the stored
 * hash, and no factors are asked. In the cloud they are sent exactly as typed, after the factor
 * dialog has answered. Outcomes and messages are compared together, and the stored hash or the
 * sent request shows what really happened.
 */
#include "services/auth/shop_password_change_service.hpp"

#include <gtest/gtest.h>

#include "tests/services/auth/shop_security_world.hpp"

namespace tamberlo {
namespace {

using auth_test::ShopSecurityWorld;
using Outcome = ShopSecurityResult::Outcome;

class ShopPasswordChangeServiceTest : public ::testing::Test {
 protected:
  // The two callbacks read the fixture's owner and factors when the service calls them, so a test
  // sets those members before calling this.
  ShopSecurityResult change(const char* shop, std::string current, std::string next, std::string confirmation) {
    return world.settled(service.change({.session = {.storeId = shop, .staffId = "st_owner"},
                                         .currentPassword = std::move(current),
                                         .newPassword = std::move(next),
                                         .confirmation = std::move(confirmation),
                                         .ownerTest = [this] { return owner; },
                                         .askFactors =
                                             [this] {
                                               ++asked;
                                               return Future<std::optional<ShopPasswordFactors>>::value(factors);
                                             }}));
  }
  // Verifies against the hash now in the account store, so it sees what was saved and not what the
  // result claims. The shop must already be on the device, since the account is dereferenced
  // unchecked.
  bool holds(const std::string& password, const char* shop = ShopSecurityWorld::kLocalShop) const {
    return ShopAuthStore::verifySecret(password, world.account(shop)->passwordHash);
  }

  ShopSecurityWorld world;
  // Built from the world's stores, so the world has to be declared before it.
  ShopPasswordChangeService service{world.stores()};
  bool owner = true;
  // An empty optional stands for a dialog the owner cancelled; a value without a TOTP code stands
  // for a PIN alone.
  std::optional<ShopPasswordFactors> factors = ShopPasswordFactors{.ownerPin = "1234"};
  int asked = 0;
};

TEST_F(ShopPasswordChangeServiceTest, ALocalChangeIsTrimmedCheckedAndStored) {
  world.registerLocalShop();
  struct Case {
    const char* label;
    bool owner;
    std::string current;
    std::string next;
    std::string confirmation;
    Outcome outcome;
    std::string message;
  };
  // A mismatch between the two new passwords is refused, while the other three rows fail. The last
  // row uses three characters, one below the minimum of four that its message states.
  const Case cases[] = {
      {"mismatch", true, ShopSecurityWorld::kPassword, "newpass", "newpas", Outcome::refused, "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน"},
      {"owner gone", false, ShopSecurityWorld::kPassword, "newpass", "newpass", Outcome::failed, "สิทธิ์หรือข้อมูลร้านเปลี่ยน"},
      {"wrong current", true, "secret2", "newpass", "newpass", Outcome::failed, "รหัสผ่านปัจจุบันไม่ถูกต้อง"},
      {"too short", true, ShopSecurityWorld::kPassword, "abc", "abc", Outcome::failed, "รหัสผ่านใหม่ต้องอย่างน้อย 4 ตัว"},
  };
  for (const Case& c : cases) {
    owner = c.owner;
    const ShopSecurityResult result = change(ShopSecurityWorld::kLocalShop, c.current, c.next, c.confirmation);
    EXPECT_EQ(result.outcome, c.outcome) << c.label;
    EXPECT_EQ(result.message, c.message) << c.label;
    // The original password must still hold after each row. The rows share one shop, so a change
    // that slipped through would also upset the rows after it.
    EXPECT_TRUE(holds(ShopSecurityWorld::kPassword)) << c.label;
  }
  owner = true;
  // The new password has spaces round it and the confirmation has none. They match only because
  // both are trimmed, and the trimmed text is what gets stored.
  const ShopSecurityResult changed =
      change(ShopSecurityWorld::kLocalShop, ShopSecurityWorld::kPassword, " newpass ", "newpass");
  EXPECT_EQ(changed.outcome, Outcome::done);
  EXPECT_EQ(changed.message, "เปลี่ยนรหัสผ่านร้านแล้ว");
  EXPECT_TRUE(holds("newpass"));
  // Covers all five attempts above, the refused ones included.
  EXPECT_EQ(asked, 0) << "the local regime asks no factors";
}

TEST_F(ShopPasswordChangeServiceTest, TheCloudTakesThePasswordAsTypedAfterTheFactors) {
  world.rememberCloudShop();
  CloudMap sent;
  // Keeps the request for the comparison below, then fails in the way that leaves the outcome
  // open.
  world.answer = [&](const std::string&, const CloudMap& request) {
    sent = request;
    return auth_test::refusedWith(ShopPasswordAuthException::kSecurityUpdateMayHaveCompleted);
  };
  // The trailing space alone makes these two differ, whereas the local way would have trimmed it.
  const ShopSecurityResult mismatch = change(ShopSecurityWorld::kCloudShop, "old pass", "newpass12 ", "newpass12");
  EXPECT_EQ(mismatch.outcome, Outcome::refused);
  EXPECT_EQ(mismatch.message, "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน");

  factors = std::nullopt;
  EXPECT_EQ(change(ShopSecurityWorld::kCloudShop, "old pass", "newpass12", "newpass12").outcome, Outcome::stopped);
  // Also covers the mismatch before it, since neither attempt may reach the server.
  EXPECT_TRUE(world.called.empty()) << "a cancelled factor dialog sends nothing";

  factors = ShopPasswordFactors{.ownerPin = "1234", .totpCode = "654321"};
  const ShopSecurityResult lost = change(ShopSecurityWorld::kCloudShop, "old pass", "newpass12 ", "newpass12 ");
  EXPECT_EQ(lost.outcome, Outcome::failed);
  EXPECT_EQ(lost.message, "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านใหม่และ OTP ปัจจุบันก่อนลองอีกครั้ง");
  // The whole map is compared, so a stray key would fail too. The space at the end of newPassword
  // has survived, and neither the confirmation nor the staff id is sent.
  EXPECT_EQ(sent, (CloudMap{{"storeId", ShopSecurityWorld::kCloudShop},
                            {"currentPassword", "old pass"},
                            {"ownerPin", "1234"},
                            {"totpCode", "654321"},
                            {"newPassword", "newpass12 "}}));

  // A plain refusal gets the general text, without the warning that the password may already have
  // changed.
  world.answer = [](const std::string&, const CloudMap&) { return auth_test::refusedWith("wrong_password"); };
  EXPECT_EQ(change(ShopSecurityWorld::kCloudShop, "old pass", "newpass12", "newpass12").message,
            "เปลี่ยนรหัสผ่านไม่สำเร็จ ตรวจรหัสเดิม PIN และ OTP แล้วลองใหม่");
}

}  // namespace
}  // namespace tamberlo
