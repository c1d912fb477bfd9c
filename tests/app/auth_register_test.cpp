/*
 * Fills in and submits the shop registration page, then checks what was stored or which message
 * was shown. A successful run is followed through the account, the device-only mark, the owner's
 * PIN and the move to the login page. Refused runs must change neither the address nor the typed
 * phone.
 */
#include <gtest/gtest.h>

#include "features/auth/register_shop_page.hpp"
#include "tests/app/auth_world.hpp"

namespace tamberlo {
namespace {

using testing::AuthWorld;

// The defaults form a valid registration, so each refusal below changes one field and its message
// can be traced to that field.
struct Form {
  QString shopName = "ร้านป้าแดง";
  QString owner = "ป้าแดง";
  QString phone = "+66 89-111-2222";
  QString password = "abcd";
  QString confirm = "abcd";
  QString pin = "2468";
};

class RegisterTest : public ::testing::Test {
 protected:
  RegisterShopPage* fill(const Form& form) {
    auto* page = world.harness.mount(
        static_cast<RegisterShopPage*>(world.auth->registerShopPage(world.navigation(), "owner@example.com")));
    world.type("register_shop_name", form.shopName);
    world.type("register_owner_name", form.owner);
    world.type("register_phone", form.phone);
    world.type("register_password", form.password);
    world.type("register_confirm", form.confirm);
    world.type("register_owner_pin", form.pin);
    return page;
  }
  // Runs 500 ms of virtual time, waiting at each step for worker results, so the outcome can be
  // read on return.
  void submit() {
    world.click("register_submit");
    world.run(std::chrono::milliseconds(500));
  }

  AuthWorld world;
};

// The separators go and +66 becomes a leading 0: +66 89-111-2222 is stored as 0891112222.
TEST_F(RegisterTest, PlusSixtySixPhoneIsStoredUnderItsZeroCode) {
  RegisterShopPage* page = fill({});
  submit();
  EXPECT_EQ(page->errorText(), "");
  EXPECT_EQ(world.went, std::vector<std::string>{"/login"});
  const auto account = world.auth->accounts().byStoreId("0891112222");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->shopName, "ร้านป้าแดง");
  EXPECT_EQ(account->email, "owner@example.com");
  EXPECT_TRUE(world.settle(world.till.scope.isDeviceOnly("0891112222")).get());
  EXPECT_TRUE(world.hub.staffStoreProvider().verifyPin(
      "2468", world.hub.staffStoreProvider().activeForStore("0891112222").at(0).id, "0891112222"));
  EXPECT_NE(world.preferences.getString("tamberlo_platform_shops_v1").value_or("").find("0891112222"),
            std::string::npos);
  // Registering does not sign anyone in; the session stays empty and the person continues at
  // /login.
  EXPECT_FALSE(world.hub.sessionProvider.value());
}

TEST_F(RegisterTest, RefusalsKeepTheFields) {
  struct Case {
    const char* name;
    Form form;
    QString message;
  };
  const Case cases[] = {
      {"demo code", Form{.phone = "081-234-5678"}, "เบอร์นี้สมัครเปิดร้านแล้ว"},
      {"passwords differ", Form{.confirm = "abce"}, "รหัสผ่านไม่ตรงกัน"},
      {"short pin", Form{.pin = "123"}, "กำหนด PIN เจ้าของร้านเป็นตัวเลข 4–6 หลัก"},
      {"landline", Form{.phone = "021234567"}, "เบอร์โทรไม่ถูกต้อง (ต้องเป็นมือถือ 10 หลัก)"},
      {"no shop name", Form{.shopName = "  "}, "กรุณาระบุชื่อร้าน"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterShopPage* page = fill(c.form);
    submit();
    EXPECT_EQ(page->errorText(), c.message);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(world.find<QLineEdit>("register_phone")->text(), c.form.phone);
    EXPECT_TRUE(world.went.empty());
    // One world serves all cases, so the old page must go: its fields have the same object names
    // as those of the next form.
    world.harness.navigator().remove(world.harness.navigator().top());
    world.harness.settle();
  }
}

}  // namespace
}  // namespace tamberlo
