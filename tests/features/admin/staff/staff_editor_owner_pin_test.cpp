/*
 * Checks what happens when the owner enters a new PIN for their own row, depending on whether the
 * shop lives on this device only or its password security is held by the cloud. The fixture stores
 * the staff and signs the owner in; a test then prepares the server and the local account, and
 * calls saveNewPin(), which may end in a changed PIN, a notice or a dialog. Where the dialog
 * opens, confirm() fills and submits it. The stored PIN hash, the recorded server requests and the
 * account's credential version show the outcome.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "features/admin/staff/admin_staff_page.hpp"
#include "features/admin/staff/cloud_pin_change_dialog.hpp"
#include "features/admin/staff/staff_editor_page.hpp"
#include "tests/features/admin/shop_security_world.hpp"

namespace tamberlo {
namespace {

using testing::ShopSecurityWorld;

// The credential version the device holds before a change. It must give way to the server's
// version after a success and stay after a refused answer.
constexpr const char* kOldVersion = "1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed";
// The same notice is expected in three cases: a server that does not answer, no local account, and
// an answer naming another owner.
constexpr const char* kPinUnconfirmed = "ยังยืนยันผลเปลี่ยน PIN ไม่ได้ ตรวจการเชื่อมต่อ หากระบบเปลี่ยนแล้วให้ใช้ PIN ใหม่เข้าร้านอีกครั้ง";

// The owner edits their own row on the staff page, whose owner-PIN step is
// the cloud's.
class CloudOwnerPinTest : public ::testing::Test {
 protected:
  // The window size is a parameter only so that the phone fixture can run the same steps on a
  // narrow screen.
  explicit CloudOwnerPinTest(QSize size = {1280, 720}) : world(size) {}

  void SetUp() override {
    const ShopStaff owner{.id = "st_owner",
                          .storeId = ShopSecurityWorld::kShop,
                          .name = "เจ้าของ",
                          .role = StaffRole::owner,
                          .pinHash = "old",
                          .code = "",
                          .active = true,
                          .createdAt = DateTime::utc(2026, 1, 1)};
    // Copies the owner and changes id, name and role, so the manager shares the shop and the "old"
    // hash.
    ShopStaff manager = owner;
    manager.id = "st_mgr";
    manager.name = "ผู้จัดการ";
    manager.role = StaffRole::admin;
    // Both rows go in before signInAs, which dereferences the stored row to get the name.
    world.await(store().upsert(owner));
    world.await(store().upsert(manager));
    world.await(world.accounts.hydrate());
    signInAs("st_owner", StaffRole::owner);
  }
  StaffStore& store() { return world.hub.staffStoreProvider(); }
  void signInAs(const char* staffId, StaffRole role) {
    world.hub.sessionProvider.set(StoreSession{.storeId = ShopSecurityWorld::kShop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = staffId,
                                               .staffName = store().byId(staffId)->name,
                                               .isAdmin = true,
                                               .staffRole = role});
  }
  // The shop as a shop-password sign-in on this device left it.
  void enrolledOnThisDevice() {
    // Remembers the shop with the same principal that signs in to the cloud below, and with
    // st_owner as its owner. The later answer from the server is compared with these values.
    world.await(world.accounts.rememberPasswordSession([] { return true; }, {.storeId = ShopSecurityWorld::kShop,
                                                                             .principalUid = world.server.principal(),
                                                                             .credentialVersion = kOldVersion,
                                                                             .ownerStaffId = "st_owner"}));
    world.signInToCloud(world.server.principal());
  }
  // Opens the owner's own row and saves a new PIN.
  void saveNewPin(const char* pin) {
    // Must run after the server and account are prepared, since it goes all the way to pressing
    // save.
    page = world.harness.mount(
        new AdminStaffPage({.access = world.staffAccess(),
                            .staff = world.hub.staffStoreProvider(),
                            .scheduler = world.harness.scheduler(),
                            .staffSave = world.staffSave([](StoreSession) { return Future<void>::done(); }),
                            .leave = [] {}}));
    world.runUntil([&] { return store().loaded(); });
    page->edit(store().byId("st_owner"));
    world.harness.settle();
    world.visible<QLineEdit>("staff_pin")->setText(pin);
    world.visible<QPushButton>("staff_save")->click();
    // Settles for a while instead of waiting for one result, because the save may end in a dialog,
    // a notice or a closed form.
    world.settleFor();
  }
  CloudPinChangeDialog* dialog() { return world.harness.window().findChild<CloudPinChangeDialog*>(); }
  // Overwrites all three fields on each call, so a code from an earlier attempt does not linger:
  // leaving the argument out empties the field.
  void confirm(const QString& password, const QString& pin, const QString& code = {}) {
    world.visible<QLineEdit>("cloud_pin_current_password")->setText(password);
    world.visible<QLineEdit>("cloud_pin_current_pin")->setText(pin);
    world.visible<QLineEdit>("cloud_pin_current_otp")->setText(code);
    world.visible<QPushButton>("cloud_pin_change_confirm")->click();
    world.settleFor();
  }
  bool pinChanged() { return store().byId("st_owner")->pinHash != "old"; }
  // False both when the editor is gone and when its button is disabled, so true means the user can
  // try again.
  bool editorReady() {
    auto* save = world.visible<QPushButton>("staff_save");
    return save && save->isEnabled();
  }

  ShopSecurityWorld world;
  AdminStaffPage* page = nullptr;
};

TEST_F(CloudOwnerPinTest, ADeviceOnlyShopChangesThePinHereWithoutADialog) {
  // Marks the shop as belonging to this device. The PIN then changes locally, and the server must
  // not receive a single request.
  world.await(world.cloud.a.scope.installForNewAccount(ShopSecurityWorld::kShop));
  saveNewPin("2468");
  EXPECT_FALSE(dialog());
  EXPECT_TRUE(pinChanged());
  EXPECT_TRUE(world.server.requests.empty());
}

TEST_F(CloudOwnerPinTest, ACloudShopWhoseServerCannotAnswerKeepsThePin) {
  // No server reply is set up. The hash stays "old", and the form keeps the typed 2468 so that the
  // owner can press save again.
  saveNewPin("2468");
  EXPECT_FALSE(dialog());
  EXPECT_EQ(world.noticeText(), kPinUnconfirmed);
  EXPECT_FALSE(pinChanged());
  EXPECT_TRUE(editorReady());
  EXPECT_EQ(world.visible<QLineEdit>("staff_pin")->text(), "2468");
}

TEST_F(CloudOwnerPinTest, EnrolledWithoutALocalAccountIsRefused) {
  world.server.serveMode(true);
  // The update call would be answered if it were made, so the empty request list below proves that
  // the refusal came before sending.
  world.server.serveUpdate();
  saveNewPin("2468");
  EXPECT_FALSE(dialog());
  EXPECT_EQ(world.noticeText(), kPinUnconfirmed);
  EXPECT_FALSE(pinChanged());
  EXPECT_TRUE(world.server.requestsTo("updateShopPasswordSecurity").empty());
}

TEST_F(CloudOwnerPinTest, TheDialogChecksTheFormThenTheCloudChangesThePin) {
  world.server.serveUpdate();
  enrolledOnThisDevice();
  saveNewPin("2468");
  ASSERT_TRUE(dialog());
  // 129 characters is refused for length, as the three of "abc" are. Both attempts must leave the
  // dialog open with the same error text.
  const QString tooLong(129, 'a');
  for (const QString& password : {QString("abc"), tooLong}) {
    confirm(password, "1234");
    ASSERT_TRUE(dialog()) << password.size();
    EXPECT_EQ(dialog()->errorText(), "กรอกรหัสผ่านร้าน PIN เดิม และ OTP ถ้าเปิด 2FA");
  }
  // An empty code is accepted and so is one of six digits, but five digits count as unfinished.
  // The password is six characters long with its blanks.
  confirm(" pass ", "1234", "12345");
  ASSERT_TRUE(dialog()) << "a code of five digits";
  // Three failed attempts so far, and none of them reached the server.
  EXPECT_TRUE(world.server.requests.empty());

  confirm(" pass ", "1234");
  EXPECT_FALSE(dialog());
  const auto sent = world.server.requestsTo("updateShopPasswordSecurity");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (CloudMap{{"storeId", ShopSecurityWorld::kShop},
                               {"currentPassword", " pass "},
                               {"ownerPin", "1234"},
                               {"newOwnerPin", "2468"}}))
      << "the password as typed, an empty code not sent";
  EXPECT_TRUE(pinChanged());
  // The account now carries the version from the server's answer in place of kOldVersion.
  EXPECT_EQ(world.accounts.byStoreId(ShopSecurityWorld::kShop)->cloudPasswordCredentialVersion,
            testing::ShopPasswordServer::kVersion);
  // The shop session must also have been saved, still for the same owner.
  const std::optional<StoreSession> stored = world.await(world.sessions.loadShop());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->staffId, "st_owner");
}

TEST_F(CloudOwnerPinTest, ACancelChangesNothingAndSaysNothing) {
  world.server.serveUpdate();
  enrolledOnThisDevice();
  saveNewPin("2468");
  ASSERT_TRUE(dialog());
  // Cancelling is not an error: no notice, no request, and the form stays usable with the PIN
  // still typed in.
  world.visible<QPushButton>("cloud_pin_change_cancel")->click();
  world.settleFor();
  EXPECT_FALSE(dialog());
  EXPECT_EQ(world.noticeText(), "");
  EXPECT_FALSE(pinChanged());
  EXPECT_TRUE(editorReady());
  EXPECT_EQ(world.visible<QLineEdit>("staff_pin")->text(), "2468");
  EXPECT_TRUE(world.server.requests.empty());
}

TEST_F(CloudOwnerPinTest, AnAnswerNamingAnotherOwnerIsNotStored) {
  // The account on this device knows st_owner, so the answer does not match it.
  world.server.ownerStaffId = "st_other";
  world.server.serveUpdate();
  enrolledOnThisDevice();
  saveNewPin("2468");
  confirm("password1", "1234", "123456");
  // The six-digit code does travel, under totpCode. The request was sent, then, and it is the
  // answer that is turned down: neither the hash nor the version may change.
  EXPECT_EQ(world.server.requestsTo("updateShopPasswordSecurity").at(0).at("totpCode"), CloudValue("123456"));
  EXPECT_EQ(world.noticeText(), kPinUnconfirmed);
  EXPECT_FALSE(pinChanged());
  EXPECT_EQ(world.accounts.byStoreId(ShopSecurityWorld::kShop)->cloudPasswordCredentialVersion, kOldVersion);
}

// Same steps as the base fixture at 390 by 844; only the window differs.
class CloudOwnerPinPhoneTest : public CloudOwnerPinTest {
 protected:
  CloudOwnerPinPhoneTest() : CloudOwnerPinTest({390, 844}) {}
};

TEST_F(CloudOwnerPinPhoneTest, Screenshot) {
  world.server.serveUpdate();
  enrolledOnThisDevice();
  saveNewPin("2468");
  ASSERT_TRUE(dialog());
  // A password of three characters fails the form check, so the dialog stays open and the picture
  // includes its error text.
  confirm("abc", "12");
  world.harness.savePng("cloud_pin_dialog_390x844");
}

}  // namespace
}  // namespace tamberlo
