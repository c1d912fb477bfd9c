/*
 * Takes the account store through first start, registration, password change, two-factor enrolment
 * and profile edits on a test device whose preferences can refuse writes or be changed by another
 * window. Tests begin with start() or registered(), and records that the store should find at
 * startup are put into the preferences before that. Records added later stand for another window's
 * work, which the store has to discover by itself. Many checks look at both the store's memory and
 * the stored JSON, and a second store made from the same device plays the next start of the
 * program.
 */
#include "services/auth/shop_auth_store.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/build_settings.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "services/auth/totp.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo {
namespace {

using auth_test::failureOf;
using auth_test::valueOf;
using Json = nlohmann::ordered_json;

constexpr const char* kAuthStoreShop = "0891112222";
const std::string kAuthKey(pref_keys::kShopAuth);

// The texts are padded and the email is in mixed case, so that a registration shows what gets
// trimmed and lowered. The PIN has no spaces, because one with a space is refused.
ShopRegistration form(std::string phone = kAuthStoreShop) {
  return {.email = " Owner@Shop.CO ",
          .ownerName = " สมชาย ",
          .ownerPin = "1234",
          .password = " secret1 ",
          .phone = std::move(phone),
          .shopName = " ร้านสมชาย "};
}

class ShopAuthStoreTest : public ::testing::Test {
 protected:
  // Replaces the store of an earlier call, so a reference returned before is no longer valid after
  // a second one.
  ShopAuthStore& start() {
    store_ = device_.newStore();
    valueOf(store_->hydrate());
    return *store_;
  }
  ShopAuthStore& registered() {
    ShopAuthStore& store = start();
    valueOf(store.registerShop(form()));
    return store;
  }
  std::string storedText() const { return device_.preferences.getString(kAuthKey).value_or(""); }
  // Looks in the raw JSON, so a test can tell what was written from what the store reports. A code
  // that is not found gives a null value. The list must already exist, since parsing the empty
  // text that storedText() gives for a missing key throws.
  Json storedAccount(const std::string& code) const {
    for (const Json& a : Json::parse(storedText())) {
      if (a["storeId"] == code) return a;
    }
    return Json();
  }
  // The code of the current 30-second step for the secret.
  std::string codeFor(const std::string& secret) const {
    // Whole divisions turn microseconds into seconds and those into a step number: 95,000,000
    // gives 95 seconds, which is step 3. The device's own clock is used, so the code fits the time
    // the store is given.
    const int64_t step = device_.clock.now().microsecondsSinceEpoch() / 1000000 / 30;
    return Totp::hotp(Totp::base32Decode(secret), static_cast<uint64_t>(step));
  }
  // A stored list with one more account, as another window would write it.
  void storeAccount(Json account) {
    // The list is read anew each time, so the entries already stored are kept, and a missing key
    // starts an empty list.
    Json list = device_.preferences.getString(kAuthKey) ? Json::parse(storedText()) : Json::array();
    list.push_back(std::move(account));
    device_.preferences.setString(kAuthKey, list.dump());
  }

  // Declared before the store, so that it is destroyed after it: the store was made from this
  // device.
  auth_test::Device device_;
  std::unique_ptr<ShopAuthStore> store_;
};

TEST_F(ShopAuthStoreTest, FirstStartSeedsDemoAndPartnerAndTheNextStartWritesNothing) {
  ShopAuthStore& store = start();
  const auto demo = store.byStoreId(DemoShop::kShopCode);
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->shopName, "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(demo->branchName, "สาขาสาธิต");
  EXPECT_EQ(demo->staffRoster.size(), 3u);
  EXPECT_TRUE(store.loginWithPassword(buildSettings().demoOwnerPin, DemoShop::kShopCode));
  const auto partner = store.byStoreId(buildSettings().partnerShopCode);
  ASSERT_TRUE(partner);
  EXPECT_EQ(partner->ownerName, "เจ้าของร้านKelmo");
  EXPECT_EQ(partner->branchName, "สำนักงานใหญ่");
  EXPECT_EQ(Json::parse(storedText()).size(), 2u);

  // Counted after the seeds were stored. The second start finds them in the list and must not
  // write them again.
  const int writes = device_.preferences.textWrites;
  auto again = device_.newStore();
  valueOf(again->hydrate());
  EXPECT_EQ(device_.preferences.textWrites, writes);
  EXPECT_EQ(again->accounts().size(), 2u);
}

TEST_F(ShopAuthStoreTest, RetiredSeedIsRemovedAndAPartnerStoredByAnotherWindowWins) {
  // The retired record is a valid partner account under the retired code, so it can be removed
  // only because of that code.
  Json retired = ShopAccountSeeds::partnerAccount(device_.clock.now()).toJson();
  retired["storeId"] = ShopAccountSeeds::kRetiredSeedShopCode;
  storeAccount(retired);
  // The other window stores its partner account after this one has read
  // the list and before it writes.
  device_.preferences.beforeNextReload = [this] {
    // The changed name tells this partner account apart from the seed that the store would add
    // itself.
    Json partner = ShopAccountSeeds::partnerAccount(device_.clock.now()).toJson();
    partner["shopName"] = "Kelmo สาขาใหม่";
    storeAccount(partner);
  };
  ShopAuthStore& store = start();
  EXPECT_FALSE(store.byStoreId(ShopAccountSeeds::kRetiredSeedShopCode));
  // Both accounts carry the partner code, and the one stored meanwhile must win in memory and in
  // the file.
  EXPECT_EQ(store.byStoreId(buildSettings().partnerShopCode)->shopName, "Kelmo สาขาใหม่");
  EXPECT_TRUE(storedAccount(ShopAccountSeeds::kRetiredSeedShopCode).is_null());
  EXPECT_EQ(storedAccount(buildSettings().partnerShopCode)["shopName"], "Kelmo สาขาใหม่");
}

TEST_F(ShopAuthStoreTest, RegistersADeviceOnlyShop) {
  ShopAuthStore& store = start();
  // The number is brought into local form: "+66" becomes a leading 0 and the space and hyphens go,
  // which gives 0891112222.
  const ShopAuthAccount account = valueOf(store.registerShop(form("+66 89-111-2222")));
  EXPECT_EQ(account.storeId, kAuthStoreShop);
  EXPECT_EQ(account.shopName, "ร้านสมชาย");
  EXPECT_EQ(account.ownerName, "สมชาย");
  EXPECT_EQ(account.email, "owner@shop.co");
  ASSERT_EQ(account.staffRoster.size(), 1u);
  // The owner's staff id is built from the shop code.
  EXPECT_EQ(account.staffRoster[0].id, "st_local_owner_0891112222");
  EXPECT_TRUE(ShopAuthStore::verifySecret("1234", account.staffRoster[0].pinHash));
  EXPECT_TRUE(store.loginWithPassword("secret1", kAuthStoreShop)) << "the password is stored trimmed";
  // Registration trims the password, but the login compares what it is given, so the padded form
  // no longer fits.
  EXPECT_FALSE(store.loginWithPassword(" secret1 ", kAuthStoreShop));
  EXPECT_EQ(storedAccount(kAuthStoreShop)["shopName"], "ร้านสมชาย");
  EXPECT_TRUE(valueOf(device_.scope.isDeviceOnly(kAuthStoreShop)));
}

TEST_F(ShopAuthStoreTest, RegistrationRefusals) {
  // Each case changes one field of a valid form, so the message can be put down to that field.
  struct Case {
    const char* label;
    std::function<void(ShopRegistration&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"landline", [](ShopRegistration& f) { f.phone = "021234567"; }, "เบอร์โทรไม่ถูกต้อง (ต้องเป็นมือถือ 10 หลัก)"},
      {"short password", [](ShopRegistration& f) { f.password = "  abc  "; }, "รหัสผ่านอย่างน้อย 4 ตัว"},
      {"blank shop name", [](ShopRegistration& f) { f.shopName = "  "; }, "กรุณาระบุชื่อร้าน"},
      {"PIN with a space", [](ShopRegistration& f) { f.ownerPin = " 1234"; }, "กำหนด PIN เจ้าของร้านเป็นตัวเลข 4–6 หลัก"},
      {"PIN of seven digits", [](ShopRegistration& f) { f.ownerPin = "1234567"; },
       "กำหนด PIN เจ้าของร้านเป็นตัวเลข 4–6 หลัก"},
      {"demo code", [](ShopRegistration& f) { f.phone = std::string(DemoShop::kShopCode); }, "เบอร์นี้สมัครเปิดร้านแล้ว"},
  };
  ShopAuthStore& store = start();
  const std::string before = storedText();
  for (const Case& c : cases) {
    ShopRegistration f = form();
    c.change(f);
    EXPECT_EQ(failureOf(store.registerShop(f)), c.message) << c.label;
  }
  // The raw text is compared after all the cases, so a refusal that wrote something would show up
  // even if the account was missing from memory.
  EXPECT_EQ(storedText(), before);
  EXPECT_FALSE(store.byStoreId(kAuthStoreShop));
}

TEST_F(ShopAuthStoreTest, RegistrationSeesWhatAnotherWindowStoredAndWhatIsLeftOver) {
  ShopAuthStore& store = start();
  // Stored after start(), so the store has not loaded this account. The refusal shows that
  // registration looks at the file again and not only at memory.
  storeAccount(ShopAuthAccount{.storeId = kAuthStoreShop, .phone = kAuthStoreShop}.toJson());
  const int writes = device_.preferences.textWrites;
  EXPECT_EQ(failureOf(store.registerShop(form())), "เบอร์นี้สมัครเปิดร้านแล้ว");
  EXPECT_EQ(device_.preferences.textWrites, writes);

  // A leftover session of the code refuses the registration.
  const std::string other = "0655554444";
  // The account list has no entry for this code; the session record alone is enough to refuse it.
  device_.preferences.setString(pref_keys::kShopSession, Json{{"storeId", other}}.dump());
  EXPECT_EQ(failureOf(store.registerShop(form(other))), "พบข้อมูลร้านเดิมในเครื่องนี้ กรุณากู้คืนร้านเดิมก่อนสมัครใหม่");
  // A refused registration must not leave the shop marked as kept on this device only.
  EXPECT_FALSE(valueOf(device_.scope.isDeviceOnly(other)));
}

TEST_F(ShopAuthStoreTest, RegistrationThatCannotBeSavedFails) {
  ShopAuthStore& store = start();
  // Switched on after start(), so the seeds are stored and only the registration meets the
  // failure.
  device_.preferences.failWrites(true);
  EXPECT_EQ(failureOf(store.registerShop(form())), ShopAuthStore::kSaveFailed);
  EXPECT_FALSE(store.byStoreId(kAuthStoreShop));
}

TEST_F(ShopAuthStoreTest, LookupsOfDemoIdsFencedShopsAndCloudPasswordShops) {
  Json cloud = ShopAuthAccount{.storeId = "0677778888", .phone = "0677778888"}.toJson();
  // The hash fits "pw12", so the failed login below comes from the cloud password flag and not
  // from a wrong password. The account itself can still be looked up.
  cloud["passwordHash"] = ShopAuthStore::hashPassword("pw12");
  cloud["cloudPasswordEnabled"] = true;
  storeAccount(cloud);
  ShopAuthStore& store = registered();
  // The demo shop is also found under its id for the day, and the account returned carries the
  // fixed shop code.
  EXPECT_EQ(store.byStoreId(DemoShop::dailyStoreId(device_.clock.now()))->storeId, DemoShop::kShopCode);
  EXPECT_EQ(store.byStoreId("089-111-2222")->storeId, kAuthStoreShop);
  EXPECT_FALSE(store.loginWithPassword("pw12", "0677778888"));
  EXPECT_TRUE(store.byStoreId("0677778888"));

  // The fence takes effect on an account that is already loaded: both the lookup and the login
  // stop finding it, with no restart.
  valueOf(device_.fence.install({kAuthStoreShop}));
  EXPECT_FALSE(store.byStoreId(kAuthStoreShop));
  EXPECT_FALSE(store.loginWithPassword("secret1", kAuthStoreShop));
}

TEST_F(ShopAuthStoreTest, ChangePasswordRefusals) {
  ShopAuthStore& store = registered();
  struct Case {
    const char* label;
    AccountAuthorizer authorize;
    const char* current;
    const char* next;
    std::string code;
    std::string message;
  };
  // A null authorizer means that no right is asked for, so those cases get as far as the later
  // checks. The new password is trimmed before it is judged: " abc " has three characters left,
  // and " secret1 " equals the old one.
  const Case cases[] = {
      {"owner gone", [] { return false; }, "secret1", "newpass", kAuthStoreShop, ShopAuthStore::kOwnerOnly},
      {"wrong current", nullptr, "secret2", "newpass", kAuthStoreShop, "รหัสผ่านปัจจุบันไม่ถูกต้อง"},
      {"too short", nullptr, "secret1", " abc ", kAuthStoreShop, "รหัสผ่านใหม่ต้องอย่างน้อย 4 ตัว"},
      {"same as before", nullptr, "secret1", " secret1 ", kAuthStoreShop, "รหัสผ่านใหม่ต้องต่างจากรหัสเดิม"},
      {"unknown shop", nullptr, "secret1", "newpass", "0633334444", ShopAuthStore::kNoAccount},
      {"demo shop", nullptr, "7052", "newpass", std::string(DemoShop::kShopCode),
       "ร้านเดโม่ใช้รหัส " + buildSettings().demoOwnerPin + " คงที่ ไม่รองรับการเชื่อม Google / Apple การเปลี่ยนรหัสผ่าน หรือ 2FA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(store.changePassword(c.authorize, c.current, c.next, c.code)), c.message) << c.label;
  }
  EXPECT_TRUE(store.loginWithPassword("secret1", kAuthStoreShop));
}

TEST_F(ShopAuthStoreTest, PasswordChangeIsSavedOrReportedAsFailed) {
  ShopAuthStore& store = registered();
  device_.preferences.failWrites(true);
  EXPECT_EQ(failureOf(store.changePassword(nullptr, "secret1", "newpass", kAuthStoreShop)), ShopAuthStore::kSaveFailed);
  // The change has to be taken back in memory as well, or this window would accept a password that
  // the next start does not know.
  EXPECT_TRUE(store.loginWithPassword("secret1", kAuthStoreShop)) << "the old password still holds";
  EXPECT_FALSE(store.loginWithPassword("newpass", kAuthStoreShop));

  device_.preferences.failWrites(false);
  int notified = 0;
  Subscription listening = store.listen([&] { ++notified; });
  valueOf(store.changePassword([] { return true; }, "secret1", "newpass", kAuthStoreShop));
  // At least one notification is required; the exact number is left open.
  EXPECT_GE(notified, 1);
  // A new store reads the change from the preferences, which shows that it was saved and not only
  // held in memory.
  auto next = device_.newStore();
  valueOf(next->hydrate());
  EXPECT_TRUE(next->loginWithPassword("newpass", kAuthStoreShop));
}

TEST_F(ShopAuthStoreTest, TwoFactorEnrolmentMovesOffPendingOnOff) {
  ShopAuthStore& store = registered();
  // Enrolment passes from off to pending when a secret is made, and to on when a code confirms it.
  // Starting again while pending replaces the secret, so codes made from the first one are
  // refused.
  const std::string first = valueOf(store.beginTotpEnroll(nullptr, kAuthStoreShop));
  const std::string second = valueOf(store.beginTotpEnroll(nullptr, kAuthStoreShop));
  EXPECT_NE(first, second);
  EXPECT_EQ(store.byStoreId(kAuthStoreShop)->totpSecret, second);
  EXPECT_FALSE(store.byStoreId(kAuthStoreShop)->totpEnabled);

  EXPECT_EQ(failureOf(store.confirmTotpEnroll(nullptr, codeFor(first), kAuthStoreShop)),
            ShopAuthStore::kTotpCodeRejected);
  valueOf(store.confirmTotpEnroll(nullptr, codeFor(second), kAuthStoreShop));
  EXPECT_TRUE(store.byStoreId(kAuthStoreShop)->totpOn());
  EXPECT_EQ(failureOf(store.beginTotpEnroll(nullptr, kAuthStoreShop)), "เปิด 2FA อยู่แล้ว — ปิดก่อนถ้าต้องการตั้งใหม่");
  // Cancelling succeeds on an account that is on, but changes nothing; only a pending secret is
  // dropped.
  valueOf(store.cancelTotpEnroll(nullptr, kAuthStoreShop));
  EXPECT_TRUE(store.byStoreId(kAuthStoreShop)->totpOn()) << "cancel leaves an account that is on alone";

  // Switching off needs the password and the code together. Each of the two attempts has one of
  // them right and the other wrong, and the message names the wrong one.
  EXPECT_EQ(failureOf(store.disableTotp(nullptr, codeFor(second), "wrong", kAuthStoreShop)), "รหัสผ่านไม่ถูกต้อง");
  EXPECT_EQ(failureOf(store.disableTotp(nullptr, "000000", "secret1", kAuthStoreShop)),
            ShopAuthStore::kTotpCodeRejected);
  valueOf(store.disableTotp(nullptr, codeFor(second), "secret1", kAuthStoreShop));
  // Switching off also removes the secret, so a later enrolment starts with a new one.
  EXPECT_EQ(store.byStoreId(kAuthStoreShop)->totpSecret, "");
  EXPECT_EQ(failureOf(store.disableTotp(nullptr, codeFor(second), "secret1", kAuthStoreShop)), "ยังไม่ได้เปิด 2FA");

  valueOf(store.beginTotpEnroll(nullptr, kAuthStoreShop));
  valueOf(store.cancelTotpEnroll(nullptr, kAuthStoreShop));
  EXPECT_EQ(store.byStoreId(kAuthStoreShop)->totpSecret, "") << "a pending secret is dropped";
  // After the cancel there is no secret to check against, so the answer concerns the missing
  // secret and not the code.
  EXPECT_EQ(failureOf(store.confirmTotpEnroll(nullptr, "123456", kAuthStoreShop)), "ยังไม่ได้สร้างรหัสลับ 2FA");
}

TEST_F(ShopAuthStoreTest, TwoFactorChangesThatCannotBeSavedAreReportedAndUndone) {
  ShopAuthStore& store = registered();
  // Writes are made to fail around each of the three steps in turn, and allowed again in between
  // so that the next step starts from a saved state. After each failure the account must be as it
  // was before the step.
  device_.preferences.failWrites(true);
  EXPECT_EQ(failureOf(store.beginTotpEnroll(nullptr, kAuthStoreShop)), ShopAuthStore::kSaveFailed);
  EXPECT_EQ(store.byStoreId(kAuthStoreShop)->totpSecret, "");

  device_.preferences.failWrites(false);
  const std::string secret = valueOf(store.beginTotpEnroll(nullptr, kAuthStoreShop));
  device_.preferences.failWrites(true);
  EXPECT_EQ(failureOf(store.confirmTotpEnroll(nullptr, codeFor(secret), kAuthStoreShop)), ShopAuthStore::kSaveFailed);
  // The secret stays pending, which is why the same code can confirm it once writes work again.
  EXPECT_FALSE(store.byStoreId(kAuthStoreShop)->totpEnabled);

  device_.preferences.failWrites(false);
  valueOf(store.confirmTotpEnroll(nullptr, codeFor(secret), kAuthStoreShop));
  device_.preferences.failWrites(true);
  EXPECT_EQ(failureOf(store.disableTotp(nullptr, codeFor(secret), "secret1", kAuthStoreShop)),
            ShopAuthStore::kSaveFailed);
  EXPECT_TRUE(store.byStoreId(kAuthStoreShop)->totpOn()) << "two-factor codes are still required";
}

TEST_F(ShopAuthStoreTest, TwoFactorSecretIsStoredProtectedAndAClearOneIsStillRead) {
  ShopAuthStore& store = registered();
  const std::string secret = valueOf(store.beginTotpEnroll(nullptr, kAuthStoreShop));
  EXPECT_EQ(storedText().find(secret), std::string::npos);
  // The prefix marks a protected value in the stored text; the store gives out the plain secret
  // again after reading.
  EXPECT_TRUE(storedAccount(kAuthStoreShop)["totpSecret"].get<std::string>().starts_with("enc1:"));
  auto next = device_.newStore();
  valueOf(next->hydrate());
  EXPECT_EQ(next->byStoreId(kAuthStoreShop)->totpSecret, secret);

  // An older record kept the secret in clear: read as it is, protected on
  // the next write of that account.
  Json older = ShopAuthAccount{.storeId = "0622223333", .phone = "0622223333", .totpEnabled = true}.toJson();
  // Put straight into the JSON, past the store, which would have protected it.
  older["totpSecret"] = "JBFHX9CSUMMI2IFV";
  older["passwordHash"] = ShopAuthStore::hashPassword("pw12");
  storeAccount(older);
  auto reader = device_.newStore();
  valueOf(reader->hydrate());
  EXPECT_EQ(reader->byStoreId("0622223333")->totpSecret, "JBFHX9CSUMMI2IFV");
  // The password change has nothing to do with the secret, yet it writes the whole account and so
  // protects the secret as well.
  valueOf(reader->changePassword(nullptr, "pw12", "pw34", "0622223333"));
  EXPECT_TRUE(storedAccount("0622223333")["totpSecret"].get<std::string>().starts_with("enc1:"));
}

TEST_F(ShopAuthStoreTest, LocalSecurityOfACloudPasswordShopIsRefused) {
  Json cloud = ShopAuthAccount{.storeId = "0677778888", .phone = "0677778888"}.toJson();
  cloud["passwordHash"] = ShopAuthStore::hashPassword("pw12");
  cloud["cloudPasswordEnabled"] = true;
  storeAccount(cloud);
  ShopAuthStore& store = start();
  // "pw12" is the right local password, so the refusal comes from the cloud flag alone.
  EXPECT_EQ(failureOf(store.changePassword(nullptr, "pw12", "pw34", "0677778888")), ShopAuthStore::kCloudSecurity);
  EXPECT_EQ(failureOf(store.beginTotpEnroll(nullptr, "0677778888")), ShopAuthStore::kCloudSecurity);
}

TEST_F(ShopAuthStoreTest, ProfileAndRosterCopies) {
  ShopAuthStore& store = registered();
  // The name and the other fields are handled apart: the blank name is ignored while the address
  // from the same call is saved.
  valueOf(store.updateShopProfile("  ", kAuthStoreShop, {.address = "1 ถนนสุขุมวิท", .vatEnabled = true}));
  EXPECT_EQ(store.byStoreId(kAuthStoreShop)->shopName, "ร้านสมชาย") << "a blank name keeps the old one";
  EXPECT_EQ(storedAccount(kAuthStoreShop)["address"], "1 ถนนสุขุมวิท");
  EXPECT_TRUE(store.byStoreId(kAuthStoreShop)->hasShopIdentity());

  ShopStaff cashier{.id = "st_1", .storeId = "0600000000", .name = "แคชเชียร์"};
  ShopStaff nameless{.id = "", .name = "ไม่มีรหัส"};
  valueOf(store.replaceStaffRoster({cashier, nameless}, kAuthStoreShop));
  const auto roster = store.byStoreId(kAuthStoreShop)->staffRoster;
  ASSERT_EQ(roster.size(), 1u);
  // The entry came with the code of another shop and gets the code of the shop whose roster it
  // joins. The entry without an id is left out.
  EXPECT_EQ(roster[0].storeId, kAuthStoreShop);

  const int writes = device_.preferences.textWrites;
  // An unknown shop is passed over without failure and without a write.
  valueOf(store.replaceStaffRoster({cashier}, "0633334444"));
  EXPECT_EQ(device_.preferences.textWrites, writes);
}

TEST_F(ShopAuthStoreTest, CorruptStoredListLoadsPartlyAndIsNeverOverwritten) {
  Json list = Json::array();
  list.push_back(ShopAuthAccount{.storeId = kAuthStoreShop, .phone = kAuthStoreShop}.toJson());
  // A number where the shop code should be text makes this entry unreadable. Loading stops there:
  // the account before it is kept, and the valid one after it is not loaded.
  list.push_back(Json{{"storeId", 42}});
  list.push_back(ShopAuthAccount{.storeId = "0622223333", .phone = "0622223333"}.toJson());
  device_.preferences.setString(kAuthKey, list.dump());
  ShopAuthStore& store = start();
  EXPECT_TRUE(store.byStoreId(kAuthStoreShop));
  EXPECT_FALSE(store.byStoreId("0622223333"));
  // The text must be the same to the last character. Writing the partly loaded list back would
  // lose the entries that could not be read.
  EXPECT_EQ(storedText(), list.dump()) << "the seeds are not written over an unreadable list";
}

}  // namespace
}  // namespace tamberlo
