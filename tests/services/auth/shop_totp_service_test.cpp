/*
 * Exercises switching two-factor login on and off for a shop, both on the device and through the
 * server. Local enrolment stores a pending secret, shows it to a dialog, and turns two-factor on
 * only if the typed code fits. Dialogs are lambdas that answer at once, and the fixture records
 * the secret they were shown. Every ending is checked twice: in the result's outcome and text, and
 * in the account read again from the store. Cloud changes are judged by the request sent and by
 * the local account staying as it was.
 */
#include "services/auth/shop_totp_service.hpp"

#include <gtest/gtest.h>

#include "tests/services/auth/shop_security_world.hpp"

namespace tamberlo {
namespace {

using auth_test::ShopSecurityWorld;
using Outcome = ShopSecurityResult::Outcome;

class ShopTotpServiceTest : public ::testing::Test {
 protected:
  // Every test begins with the local shop, because the helpers below read its account while
  // building a request.
  void SetUp() override { world.registerLocalShop(); }

  // An enrolment whose dialog answers with `typed` for the secret it shows.
  ShopSecurityResult enroll(std::function<std::optional<std::string>(const std::string& secret)> typed) {
    // The account is read at the moment of the call and passed along, so the request holds the
    // state before enrolment. The typed answer has three meanings: a code, an empty text for
    // cancelling, and no value for an owner who can't go on.
    return world.settled(service.enrollLocally({.storeId = ShopSecurityWorld::kLocalShop,
                                                .account = world.account(),
                                                .ownerTest = [this] { return owner; },
                                                .askCode =
                                                    [this, typed](std::string secret) {
                                                      // Recorded before the answer is worked out, so an
                                                      // empty shownSecret means the dialog was never
                                                      // opened.
                                                      shownSecret = secret;
                                                      return Future<std::optional<std::string>>::value(typed(secret));
                                                    }}));
  }
  // Reads the account afresh for each request, so a try made after a change does not carry the
  // older state.
  ShopSecurityResult disable(std::string password, std::string code) {
    return world.settled(service.disableLocally({.storeId = ShopSecurityWorld::kLocalShop,
                                                 .account = world.account(),
                                                 .ownerTest = [this] { return owner; },
                                                 .password = std::move(password),
                                                 .code = std::move(code)}));
  }

  ShopSecurityWorld world;
  ShopTotpService service{world.stores()};
  // Read through the owner test whenever the service asks, so a test can withdraw the owner before
  // a call.
  bool owner = true;
  std::string shownSecret;
};

TEST_F(ShopTotpServiceTest, EnrolmentConfirmsTheCodeOfThePendingSecret) {
  const ShopSecurityResult result = enroll([this](const std::string& secret) {
    // These checks run inside the dialog, the one point where the half-done state can be seen: the
    // secret is stored already, but login does not ask for it yet.
    EXPECT_EQ(world.account()->totpSecret, secret) << "pending while the code is asked";
    EXPECT_FALSE(world.account()->totpEnabled);
    return world.currentCode(secret);
  });
  EXPECT_EQ(result.outcome, Outcome::done);
  EXPECT_EQ(result.message, "เปิด 2FA แล้ว — ล็อกอินครั้งถัดไปต้องกรอกรหัส");
  EXPECT_TRUE(world.account()->totpEnabled);
  // The secret shown to the owner must be the one kept, or the owner's app would give codes that
  // never fit.
  EXPECT_EQ(world.account()->totpSecret, shownSecret);
}

TEST_F(ShopTotpServiceTest, EnrolmentThatEndsWithoutACodeDropsOrKeepsThePendingSecret) {
  // An empty text is a deliberate cancel, so the pending secret is erased. An answer with no
  // value, further down, keeps it.
  const ShopSecurityResult cancelled = enroll([](const std::string&) { return std::string(); });
  EXPECT_EQ(cancelled.outcome, Outcome::cancelled);
  EXPECT_EQ(cancelled.message, "ยกเลิกการตั้ง 2FA");
  EXPECT_EQ(world.account()->totpSecret, "");

  // The owner can go no further: the secret waits for the next enrolment.
  const ShopSecurityResult stopped = enroll([](const std::string&) { return std::nullopt; });
  // Stopped comes with no message, which separates it from the cancelled outcome above with its
  // own text.
  EXPECT_EQ(stopped.outcome, Outcome::stopped);
  EXPECT_EQ(stopped.message, "");
  EXPECT_EQ(world.account()->totpSecret, shownSecret);
  EXPECT_FALSE(world.account()->totpEnabled);
}

TEST_F(ShopTotpServiceTest, AFailedConfirmationUndoesTheHalfDoneEnrolment) {
  const ShopSecurityResult result = enroll([](const std::string&) { return std::string("000000"); });
  EXPECT_EQ(result.outcome, Outcome::failed);
  EXPECT_EQ(result.message, ShopAuthStore::kTotpCodeRejected);
  // Proves that a secret was made and shown. Without this, the empty secret below could also mean
  // that enrolment never began.
  EXPECT_FALSE(shownSecret.empty());
  EXPECT_EQ(world.account()->totpSecret, "") << "no pending secret is left behind";
  EXPECT_FALSE(world.account()->totpEnabled);
}

// The dialog's future fails instead of giving an answer. The service has to catch that, remove the
// pending secret and return a fixed text; the exception's own word, closed, must not reach the
// owner.
TEST_F(ShopTotpServiceTest, ADialogThatFailsUndoesTheEnrolmentWithThePlainText) {
  const ShopSecurityResult result = world.settled(service.enrollLocally(
      {.storeId = ShopSecurityWorld::kLocalShop,
       .account = world.account(),
       .ownerTest = [] { return true; },
       .askCode =
           [](std::string) { return Future<std::optional<std::string>>::failed(std::runtime_error("closed")); }}));
  EXPECT_EQ(result.outcome, Outcome::failed);
  EXPECT_EQ(result.message, "ตั้ง 2FA ไม่สำเร็จ");
  EXPECT_EQ(world.account()->totpSecret, "");
}

TEST_F(ShopTotpServiceTest, EnrolmentRefusals) {
  // The owner is gone before enrolment starts, so it must end before a secret is made and without
  // opening the dialog.
  owner = false;
  const ShopSecurityResult gone = enroll([](const std::string&) { return std::string("123456"); });
  EXPECT_EQ(gone.message, "สิทธิ์หรือข้อมูลร้านเปลี่ยน");
  EXPECT_EQ(shownSecret, "") << "no secret was made";

  owner = true;
  // A genuine enrolment, so the next attempt meets two-factor that is already on.
  enroll([this](const std::string& secret) { return world.currentCode(secret); });
  // Kept to show that the refused second attempt has not replaced the working secret, which would
  // lock the owner's app out.
  const std::string secret = world.account()->totpSecret;
  shownSecret.clear();
  const ShopSecurityResult twice = enroll([](const std::string&) { return std::string("123456"); });
  EXPECT_EQ(twice.outcome, Outcome::failed);
  EXPECT_EQ(twice.message, "เปิด 2FA อยู่แล้ว — ปิดก่อนถ้าต้องการตั้งใหม่");
  EXPECT_TRUE(world.account()->totpEnabled) << "the undo leaves two-factor that is on alone";
  EXPECT_EQ(world.account()->totpSecret, secret);
}

// The regime comes from the shop's account: on this device the owner's app
// lists the secret under the shop's phone; a cloud shop goes to the server's
// dialog with a fresh secret and no pending one is made here.
TEST_F(ShopTotpServiceTest, EnrolmentGoesTheWayTheShopsAccountIsKept) {
  // Both kinds of shop are now on the device, so the way taken must follow from the account of the
  // shop asked for.
  world.rememberCloudShop();
  struct Asked {
    std::string accountName, secret;
    std::optional<ShopAuthAccount> cloudAccount;
  };
  // Supplies both dialogs and lets each note what it was given. An account name is written only by
  // the local dialog and a cloud account only by the server's, so the record shows which of them
  // ran.
  const auto enrolAt = [this](const std::string& storeId, Asked& asked, std::string typed, bool dialogFails) {
    return world.settled(service.enroll({.storeId = storeId,
                                         .ownerTest = [this] { return owner; },
                                         .askCode =
                                             [&asked, typed](std::string accountName, std::string secret) {
                                               asked.accountName = accountName;
                                               asked.secret = secret;
                                               return Future<std::optional<std::string>>::value(typed);
                                             },
                                         .changeInCloud =
                                             [&asked, dialogFails](ShopAuthAccount account, std::string secret) {
                                               asked.cloudAccount = account;
                                               asked.secret = secret;
                                               // The cloud dialog returns no value, only completion
                                               // or failure, so the service has nothing to pass on
                                               // about what was changed.
                                               return dialogFails ? Future<void>::failed(std::runtime_error("closed"))
                                                                  : Future<void>::done();
                                             }}));
  };

  Asked local;
  // A wrong code is used first. Because this enrolment is undone, the successful one below starts
  // from a shop with two-factor off.
  const ShopSecurityResult rejected = enrolAt(ShopSecurityWorld::kLocalShop, local, "000000", false);
  EXPECT_EQ(local.accountName, ShopSecurityWorld::kLocalShop) << "the account's phone";
  EXPECT_FALSE(local.cloudAccount);
  EXPECT_EQ(rejected.outcome, Outcome::failed);
  EXPECT_EQ(rejected.message, ShopAuthStore::kTotpCodeRejected);
  EXPECT_EQ(world.account()->totpSecret, "") << "the half-done enrolment is undone";

  // Written out in full because the right code depends on the secret shown, while the helper above
  // takes its typed text before a secret exists.
  const ShopSecurityResult done = world.settled(
      service.enroll({.storeId = ShopSecurityWorld::kLocalShop,
                      .ownerTest = [] { return true; },
                      .askCode =
                          [this](std::string, std::string secret) {
                            return Future<std::optional<std::string>>::value(world.currentCode(secret));
                          },
                      .changeInCloud = [](ShopAuthAccount, std::string) { return Future<void>::done(); }}));
  EXPECT_EQ(done.outcome, Outcome::done);
  EXPECT_TRUE(world.account()->totpEnabled);

  // A dialog that completes and one that fails must look alike from outside: stopped, with no
  // text. A second message would repeat what the dialog has already told.
  for (const bool dialogFails : {false, true}) {
    Asked cloud;
    const ShopSecurityResult sent = enrolAt(ShopSecurityWorld::kCloudShop, cloud, "123456", dialogFails);
    // Ends the test if the cloud dialog never ran, since the next check dereferences the account.
    ASSERT_TRUE(cloud.cloudAccount) << dialogFails;
    EXPECT_EQ(cloud.cloudAccount->storeId, ShopSecurityWorld::kCloudShop);
    EXPECT_EQ(cloud.accountName, "") << "the local code is never asked";
    EXPECT_FALSE(cloud.secret.empty()) << "a fresh secret for the server";
    EXPECT_EQ(sent.outcome, Outcome::stopped) << "the dialog told its own answers";
    EXPECT_EQ(sent.message, "");
    // A secret stored here would be a pending enrolment on the device, though the server decides
    // whether two-factor is on.
    EXPECT_EQ(world.account(ShopSecurityWorld::kCloudShop)->totpSecret, "") << "nothing pending on this device";
  }
}

TEST_F(ShopTotpServiceTest, DisablingChecksTheOwnerThePasswordAndTheCode) {
  enroll([this](const std::string& secret) { return world.currentCode(secret); });
  // Taken from the stored secret, so the rows below can use a correct code wherever the code is
  // not what they test.
  const std::string code = world.currentCode(world.account()->totpSecret);
  struct Case {
    const char* label;
    bool owner;
    std::string password;
    std::string code;
    Outcome outcome;
    std::string message;
  };
  // Each row has exactly one thing wrong. Losing the owner is refused, while a wrong password or
  // code is a failed try with its own text.
  const Case cases[] = {
      {"owner gone", false, ShopSecurityWorld::kPassword, code, Outcome::refused, ShopAuthStore::kOwnerOnly},
      {"wrong password", true, "wrong", code, Outcome::failed, "รหัสผ่านไม่ถูกต้อง"},
      {"wrong code", true, ShopSecurityWorld::kPassword, "000000", Outcome::failed, ShopAuthStore::kTotpCodeRejected},
  };
  for (const Case& c : cases) {
    owner = c.owner;
    const ShopSecurityResult result = disable(c.password, c.code);
    EXPECT_EQ(result.outcome, c.outcome) << c.label;
    EXPECT_EQ(result.message, c.message) << c.label;
    EXPECT_TRUE(world.account()->totpEnabled) << c.label;
  }
  owner = true;
  // The code made before the rows is still accepted, so the three unsuccessful tries neither used
  // it up nor blocked the shop.
  EXPECT_TRUE(disable(ShopSecurityWorld::kPassword, code).ok());
  EXPECT_FALSE(world.account()->totpEnabled);
  // Switching off also removes the secret, leaving the account as it was before enrolment.
  EXPECT_EQ(world.account()->totpSecret, "");
}

TEST_F(ShopTotpServiceTest, TheLocalSwitchOffIsOfferedOnlyWhileTheOwnerActs) {
  // The shop has not enrolled in this test, yet the check passes. It looks at the owner and the
  // account, and does not ask for two-factor to be on.
  EXPECT_TRUE(world.settled(service.checkLocalDisable(world.account(), [] { return true; })).ok());
  const ShopSecurityResult gone = world.settled(service.checkLocalDisable(world.account(), [] { return false; }));
  EXPECT_EQ(gone.message, "สิทธิ์หรือข้อมูลร้านเปลี่ยน");
  // A missing account gets the same text as a lost owner, even though the owner test passes.
  const ShopSecurityResult none = world.settled(service.checkLocalDisable(std::nullopt, [] { return true; }));
  EXPECT_EQ(none.message, "สิทธิ์หรือข้อมูลร้านเปลี่ยน");
}

// The text tells the owner whether a retry makes sense: one says the save failed, the other that
// the setting may have changed and a new sign-in comes first.
TEST_F(ShopTotpServiceTest, CloudFailuresShowOneOfTwoTexts) {
  // Two-factor starts switched on, so the last check can tell whether a failed switch-off was
  // copied to the device.
  world.rememberCloudShop(true);
  const std::string mayHaveChanged = "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านและ OTP ปัจจุบันก่อนลองอีกครั้ง";
  const std::string failed = "บันทึกไม่สำเร็จ ตรวจรหัสผ่าน PIN และ OTP แล้วลองใหม่";
  struct Case {
    const char* label;
    bool owner;
    std::string reason;
    std::string message;
    size_t calls;
  };
  // The first row has no reason because its request must never leave, as its count of 0 calls
  // says. It still shows the same text as a server refusal.
  const Case cases[] = {
      {"owner gone", false, "", failed, 0},
      {"refused", true, "wrong_password", failed, 1},
      {"answer lost", true, ShopPasswordAuthException::kSecurityUpdateMayHaveCompleted, mayHaveChanged, 1},
  };
  for (const Case& c : cases) {
    // The log grows over the whole test, so it is emptied for the count to belong to this row
    // alone.
    world.called.clear();
    CloudMap sent;
    // Set anew in each pass because it refers to that pass's row and request map.
    world.answer = [&](const std::string&, const CloudMap& request) {
      sent = request;
      return auth_test::refusedWith(c.reason);
    };
    const ShopSecurityResult result =
        world.settled(service.changeInCloud({.session = {.storeId = ShopSecurityWorld::kCloudShop},
                                             .account = *world.account(ShopSecurityWorld::kCloudShop),
                                             .enable = false,
                                             .ownerTest = [&c] { return c.owner; },
                                             .password = "old pass",
                                             .ownerPin = "1234",
                                             .currentCode = "123456"}));
    EXPECT_EQ(result.outcome, Outcome::failed) << c.label;
    EXPECT_EQ(result.message, c.message) << c.label;
    EXPECT_EQ(world.called.size(), c.calls) << c.label;
    // When nothing was sent the map stays empty, so there is no request to compare.
    if (c.calls) {
      // The current code travels as totpCode beside the password and PIN. Switching off sends
      // disabledConfirmed along with enabled set to false, and no secret.
      EXPECT_EQ(sent, (CloudMap{{"storeId", ShopSecurityWorld::kCloudShop},
                                {"currentPassword", "old pass"},
                                {"ownerPin", "1234"},
                                {"totpCode", "123456"},
                                {"newTotp", CloudMap{{"enabled", false}, {"disabledConfirmed", true}}}}))
          << c.label;
    }
  }
  // Holds after all three failures, including the one where the server may have made the change:
  // the device's copy is not altered on a guess.
  EXPECT_TRUE(world.account(ShopSecurityWorld::kCloudShop)->cloudPasswordTotpEnabled) << "nothing was mirrored";
}

}  // namespace
}  // namespace tamberlo
