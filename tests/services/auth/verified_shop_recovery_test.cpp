/*
 * Checks how an owner's earlier proof for a shop is validated again against the cloud documents
 * that grant access. Most tests build a RecoveryWorld whose owner and enrollment documents would
 * pass, change one thing, let revalidate settle on virtual time and compare the failure's code
 * name. The identity comes through a callback that reads the world's field, so a test can change
 * it before the call or while the load is running. The last two tests cover the messages for the
 * codes and the reading of an identity from the cloud sign-in.
 */
#include "services/auth/verified_shop_recovery.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "tests/services/auth/auth_test_world.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Code = VerifiedShopRecoveryCode;
using Json = nlohmann::ordered_json;

constexpr const char* kRecoveryShop = "0891112222";
constexpr const char* kRecoveryOwnerUid = "uid-owner";
constexpr const char* kOwnerEmail = "owner@gmail.com";

VerifiedShopRecoveryIdentity ownerIdentity() {
  // The spaces and capitals are on purpose: a passing recovery shows that the address is trimmed
  // and lowercased before it is compared with kOwnerEmail.
  return {.uid = kRecoveryOwnerUid, .email = " Owner@Gmail.com ", .googleProvider = true, .emailVerified = true};
}

VerifiedShopRecoveryProof earlierProof() {
  return {.storeId = kRecoveryShop, .uid = kRecoveryOwnerUid, .googleEmail = kOwnerEmail, .shopName = "ร้านป้าแดง"};
}

// The smallest owner document that passes. Its googleOwnerLogin map must hold just these two keys,
// as the case with a third key shows.
Json currentOwner() {
  return {{"ownerUid", kRecoveryOwnerUid},
          {"storeId", kRecoveryShop},
          {"disabled", false},
          {"googleOwnerLogin", {{"enabled", true}, {"totpPolicy", "disabled_confirmed"}}}};
}

Json enrollment() { return {{"enabled", true}, {"ownerUid", kRecoveryOwnerUid}, {"storeId", kRecoveryShop}}; }

// Turns the state of a future into text that a table can compare. A StateError gets its own
// prefix, so an error passed through from a guard can't be mistaken for a recovery code.
std::string failureCode(const Future<VerifiedShopRecoveryProof>& done) {
  if (!done.isDone()) return "pending";
  if (!done.hasError()) return "none";
  try {
    done.get();
  } catch (const VerifiedShopRecoveryException& e) {
    return verifiedShopRecoveryCodeName(e.code());
  } catch (const StateError& e) {
    return std::string("state: ") + e.what();
  } catch (...) {
  }
  return "other";
}

// The recovery on the embedded cloud's documents, its identity as the test
// sets it, on virtual time.
struct RecoveryWorld {
  // Both documents are needed: with the enrollment gone, a correct owner document still ends in
  // policyNotReady.
  RecoveryWorld() {
    testing::putCloudDocument(w.store, "shopOwnerAccess/" + std::string(kRecoveryShop), currentOwner());
    testing::putCloudDocument(w.store, "shopOwnerAccess/" + std::string(kRecoveryShop) + "/recovery/testEnrollment",
                              enrollment());
  }
  VerifiedShopRecovery recovery(VerifiedShopRecovery::AccessLoader loader = {}) {
    if (!loader) loader = VerifiedShopRecovery::cloudAccess(w.till.client.documents());
    // The identity callback captures this and reads the field at each call, so the world must stay
    // in place while the recovery is in use, and a later change of identity is seen.
    return VerifiedShopRecovery([this] { return identity; }, std::move(loader), w.till.scope, w.loop, w.clock);
  }
  Future<VerifiedShopRecoveryProof> revalidate(VerifiedShopRecovery::AccessLoader loader = {}) {
    // Kept in the world rather than in a local, so the recovery outlives this call. A second call
    // replaces the first recovery.
    held = std::make_unique<VerifiedShopRecovery>(recovery(std::move(loader)));
    return w.settle(held->revalidate(earlierProof()));
  }
  void owner(const Json& data) {
    testing::putCloudDocument(w.store, "shopOwnerAccess/" + std::string(kRecoveryShop), data);
  }

  testing::CloudSyncWorld w;
  std::optional<VerifiedShopRecoveryIdentity> identity = ownerIdentity();
  // Declared last and so destroyed first, before the identity, store and loop that the recovery
  // refers to.
  std::unique_ptr<VerifiedShopRecovery> held;
};

TEST(VerifiedShopRecoveryTest, AVerifiedOwnerGetsANewProof) {
  RecoveryWorld r;
  auto done = r.revalidate();
  ASSERT_EQ(failureCode(done), "none");
  EXPECT_EQ(done.get(), earlierProof());
}

TEST(VerifiedShopRecoveryTest, OwnerDocumentVariants) {
  // The expiry times below are counted from this moment. It has to agree with the world's clock,
  // or 29 and 31 minutes would no longer fall on the two sides of the limit.
  const DateTime now = DateTime::local(2026, 3, 1, 10, 0, 0);
  // The older form of the policy, with flat fields and an end time. JSON has no timestamp type, so
  // the expiry is a placeholder and aheadMinutes carries the offset until the loop below replaces
  // it.
  auto older = [&](std::chrono::minutes ahead) {
    return Json{{"ownerUid", kRecoveryOwnerUid},
                {"googleRecoveryEnabled", true},
                {"googleRecoveryTotpPolicy", "disabled_confirmed"},
                {"googleRecoveryExpiresAt", "@ts"},
                {"aheadMinutes", ahead.count()}};
  };
  struct Case {
    const char* name;
    Json owner;
    std::string code;
  };
  Json third = currentOwner();
  third["googleOwnerLogin"]["note"] = "x";
  Json loginOff = currentOwner();
  loginOff["googleOwnerLogin"]["enabled"] = false;
  // The text "false" counts as disabled: a flag of the wrong type closes the shop, while a missing
  // flag leaves it open.
  Json textFalse = currentOwner();
  textFalse["disabled"] = "false";
  Json disabled = currentOwner();
  disabled["disabled"] = true;
  Json noDisabled = currentOwner();
  noDisabled.erase("disabled");
  Json otherUid = currentOwner();
  otherUid["ownerUid"] = "uid-other";
  Json otherShop = currentOwner();
  otherShop["storeId"] = "0893334444";
  Json noPolicy = currentOwner();
  noPolicy.erase("googleOwnerLogin");
  // An older policy must still be running but may not end too far ahead. The accepted limit lies
  // between 29 and 31 minutes, and one that ended a minute ago is refused like one that ends too
  // late.
  const std::vector<Case> cases = {
      {"current policy", currentOwner(), "none"},
      {"no disabled flag", noDisabled, "none"},
      {"a third key", third, "policyNotReady"},
      {"login switched off", loginOff, "policyNotReady"},
      {"disabled as text", textFalse, "accessDisabled"},
      {"disabled", disabled, "accessDisabled"},
      {"another owner", otherUid, "ownerMismatch"},
      {"another shop", otherShop, "ownerMismatch"},
      {"no policy", noPolicy, "policyNotReady"},
      {"older policy ending in 29 minutes", older(29min), "none"},
      {"older policy ending in 31 minutes", older(31min), "policyNotReady"},
      {"older policy ended", older(-1min), "policyNotReady"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryWorld r;
    CloudMap owner = cloudMapFromJson(c.owner);
    // Puts a real time in place of the placeholder: 29 gives 10:29 and -1 gives 09:59. The helper
    // field is removed so that it doesn't reach the stored document.
    if (owner.contains("aheadMinutes")) {
      owner["googleRecoveryExpiresAt"] = now.add(std::chrono::minutes(owner.at("aheadMinutes").asInt()));
      owner.erase("aheadMinutes");
    }
    // The enrollment from the constructor stays as it is, so the cases differ in the owner
    // document alone.
    r.w.store.commit({WriteOperation::set(DocumentPath("shopOwnerAccess/" + std::string(kRecoveryShop)), owner, {})});
    EXPECT_EQ(failureCode(r.revalidate()), c.code);
  }
  RecoveryWorld missing;
  missing.w.store.commit({WriteOperation::remove(DocumentPath("shopOwnerAccess/" + std::string(kRecoveryShop)))});
  EXPECT_EQ(failureCode(missing.revalidate()), "ownerNotFound");
}

TEST(VerifiedShopRecoveryTest, TestEnrollmentVariants) {
  struct Case {
    const char* name;
    Json enrollment;  // null: no document
    std::string code;
  };
  // storeId may be absent from the enrollment, but one that is present has to match, as the case
  // of another shop shows.
  Json noStore = enrollment();
  noStore.erase("storeId");
  Json off = enrollment();
  off["enabled"] = false;
  Json otherUid = enrollment();
  otherUid["ownerUid"] = "uid-other";
  Json otherShop = enrollment();
  otherShop["storeId"] = "0893334444";
  const std::vector<Case> cases = {
      {"without storeId", noStore, "none"},          {"switched off", off, "policyNotReady"},
      {"another owner", otherUid, "policyNotReady"}, {"another shop", otherShop, "policyNotReady"},
      {"no document", Json(), "policyNotReady"},
  };
  const std::string path = "shopOwnerAccess/" + std::string(kRecoveryShop) + "/recovery/testEnrollment";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryWorld r;
    // The constructor has already stored an enrollment, so the case without a document must remove
    // it.
    if (c.enrollment.is_null()) {
      r.w.store.commit({WriteOperation::remove(DocumentPath(path))});
    } else {
      testing::putCloudDocument(r.w.store, path, c.enrollment);
    }
    EXPECT_EQ(failureCode(r.revalidate()), c.code);
  }
}

TEST(VerifiedShopRecoveryTest, TheIdentityBeforeTheLoad) {
  struct Case {
    const char* name;
    std::optional<VerifiedShopRecoveryIdentity> identity;
    std::string code;
  };
  // Starts from the valid identity and changes one field, so each failure has a single cause.
  auto with = [](auto change) {
    VerifiedShopRecoveryIdentity identity = ownerIdentity();
    change(identity);
    return std::optional(identity);
  };
  // A missing, non-Google or unverified identity is not ready. A complete identity that differs
  // from the earlier proof in uid or address counts as changed.
  const std::vector<Case> cases = {
      {"signed out", std::nullopt, "identityNotReady"},
      {"not Google", with([](auto& i) { i.googleProvider = false; }), "identityNotReady"},
      {"not verified", with([](auto& i) { i.emailVerified = false; }), "identityNotReady"},
      {"another uid", with([](auto& i) { i.uid = "uid-other"; }), "identityChanged"},
      {"another address", with([](auto& i) { i.email = "other@gmail.com"; }), "identityChanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryWorld r;
    r.identity = c.identity;
    EXPECT_EQ(failureCode(r.revalidate()), c.code);
  }
}

TEST(VerifiedShopRecoveryTest, TheLoadAndWhatHappensDuringIt) {
  RecoveryWorld slow;
  // This promise is never completed, so the recovery's own time limit is all that can end the
  // wait.
  Promise<VerifiedShopAccess> never;
  slow.held = std::make_unique<VerifiedShopRecovery>(slow.recovery([never](std::string) { return never.future(); }));
  // Called on the recovery itself, because the world's revalidate settles the future and the test
  // has to look at it halfway.
  auto waiting = slow.held->revalidate(earlierProof());
  // Still pending at 7.9 s and failed at 8.1 s, which places the time limit between the two.
  slow.w.loop.advance(7900ms);
  EXPECT_FALSE(waiting.isDone());
  slow.w.loop.advance(200ms);
  EXPECT_EQ(failureCode(waiting), "accessUnavailable");

  RecoveryWorld signOut;
  // The delay must be set before the call. With 2 s of loading, the sign-out at 1 s falls in the
  // middle of it.
  signOut.w.till.client.faults().setDelay(2s);
  signOut.held = std::make_unique<VerifiedShopRecovery>(signOut.recovery());
  auto during = signOut.held->revalidate(earlierProof());
  signOut.w.loop.advance(1s);
  signOut.identity.reset();
  // The identity is read again after the start. Signed out from the beginning, the same call would
  // give identityNotReady.
  EXPECT_EQ(failureCode(signOut.w.settle(during)), "identityChanged");

  RecoveryWorld broken;
  // A cloud error from the loader ends in the same code as a load that takes too long.
  EXPECT_EQ(failureCode(broken.revalidate(
                [](std::string) { return Future<VerifiedShopAccess>::failed(CloudException("unavailable", "down")); })),
            "accessUnavailable");
}

TEST(VerifiedShopRecoveryTest, ADeviceOnlyShopFailsWithTheGuardsOwnError) {
  RecoveryWorld r;
  r.w.settle(r.w.till.scope.installForNewAccount(kRecoveryShop));
  // The guard's StateError comes through without being turned into a recovery code. Only the
  // prefix is checked, since the text belongs to the guard.
  const std::string code = failureCode(r.revalidate());
  EXPECT_TRUE(code.starts_with("state: ")) << code;
}

TEST(VerifiedShopRecoveryTest, TheMessagesOfTheCodes) {
  struct Case {
    std::exception_ptr failure;
    std::string text;
  };
  auto coded = [](Code code) { return std::make_exception_ptr(VerifiedShopRecoveryException(code)); };
  // A missing owner document and a mismatched one share this text, so the message doesn't tell
  // which of the two it was.
  const std::string owner = "ไม่พบสิทธิ์เจ้าของร้านสำหรับ Google นี้ กรุณาตรวจรหัสร้านและบัญชี Google";
  // A StateError shows its own text, while any other exception gets the general sentence: "boom"
  // doesn't reach the user.
  const std::vector<Case> cases = {
      {coded(Code::invalidStoreId), "กรอกรหัสร้านมือถือ 10 หลักให้ถูกต้อง"},
      {coded(Code::identityNotReady), "กรุณาเข้า Google ของเจ้าของร้านอีกครั้ง"},
      {coded(Code::identityChanged), "กรุณาเข้า Google ของเจ้าของร้านอีกครั้ง"},
      {coded(Code::accessUnavailable), "ตรวจสิทธิ์ร้านไม่ได้ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่"},
      {coded(Code::ownerNotFound), owner},
      {coded(Code::ownerMismatch), owner},
      {coded(Code::accessDisabled), "ร้านนี้ระงับการเข้าถึง กรุณาติดต่อผู้ดูแล"},
      {coded(Code::policyNotReady), "ร้านนี้ยังไม่พร้อมเข้าจากเครื่องใหม่ กรุณาติดต่อผู้ดูแลเพื่อตรวจสิทธิ์ Google และนโยบายการเข้าสู่ระบบ"},
      {std::make_exception_ptr(StateError("ร้านนี้อยู่ในเครื่องเท่านั้น")), "ร้านนี้อยู่ในเครื่องเท่านั้น"},
      {std::make_exception_ptr(std::runtime_error("boom")), "เข้าสู่ระบบไม่สำเร็จ"},
  };
  for (const Case& c : cases) EXPECT_EQ(verifiedShopRecoveryMessage(c.failure), c.text);
  EXPECT_STREQ(VerifiedShopRecoveryException(Code::policyNotReady).what(),
               "VerifiedShopRecoveryException(policyNotReady)");
}

TEST(VerifiedShopRecoveryTest, TheCloudIdentityReadsTheGoogleLinkAndTheVerifiedFlag) {
  testing::CloudSyncWorld w;
  // The reader is made before anyone signs in and used again afterwards, so it must look up the
  // current user at each call.
  const auto read = VerifiedShopRecovery::cloudIdentity(w.till.client.auth());
  EXPECT_EQ(read(), std::nullopt);
  // Google is the second of two linked providers, which shows that it need not be the first or the
  // sole one.
  w.store.users().put({.uid = kRecoveryOwnerUid,
                       .email = "Owner@Gmail.com",
                       .providerIds = {"password", "google.com"},
                       .emailVerified = true});
  w.settle(w.till.client.auth().signInWithCustomToken(w.store.users().mintCustomToken(kRecoveryOwnerUid)));
  const auto identity = read();
  ASSERT_TRUE(identity);
  EXPECT_TRUE(identity->isVerifiedGoogle());
  EXPECT_EQ(identity->normalizedGoogleEmail(), kOwnerEmail);
}

}  // namespace
}  // namespace tamberlo
