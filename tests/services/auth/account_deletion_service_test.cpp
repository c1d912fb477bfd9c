/*
 * Follows an account deletion from the server's manifest to the clearing of local data, against a
 * fake server and in-memory preferences. The parser tests take a valid reply, break one rule at a
 * time and compare the refusal code. The service tests go through prepare, which confirms the
 * identity and obtains the manifest, then submit, which stores a local receipt before the request
 * goes out, and then cancel, refresh or finalize. Each asynchronous call is settled before its
 * outcome is read. Restarted services work from the same stored preferences, which is how recovery
 * and repeated completion are tested.
 */
#include "services/auth/account_deletion_service.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/auth/account_deletion_identity.hpp"
#include "services/auth/account_deletion_rules.hpp"
#include "services/auth/account_deletion_texts.hpp"
#include "tests/support/account_deletion_world.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::cloudTexts;
using testing::DeletionWorld;
using testing::FakeDeletionServer;
using testing::kNowMs;
using testing::kOwnerUid;
using testing::kRequestId;
using testing::kShopOne;
using testing::kShopTwo;
using testing::manifestReply;
using testing::retentionEntry;

// A deletion world on a loop of its own.
struct OwnLoopDeletionWorld {
  // Declared before the world, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the loop outlives its user.
  ManualScheduler loop;
  DeletionWorld world{loop};
};

// Turns a parse into a comparable text: the exception's code, or "accepted" when nothing is
// thrown. An exception of another type passes through and fails the test.
std::string breachOf(const std::function<void()>& parse) {
  try {
    parse();
  } catch (const AccountDeletionException& e) {
    return e.code();
  }
  return "accepted";
}

TEST(AccountDeletionManifest, EachBreachOfTheRulesIsRefused) {
  const std::string manifestCode = "invalid_server_manifest";
  struct Case {
    const char* name;
    std::function<void(CloudMap&)> change;
  };
  // Each entry edits a valid reply just enough to break the rule it is named after, so a refusal
  // can be traced to that rule.
  const Case cases[] = {
      {"version 1", [](CloudMap& m) { m["version"] = 1; }},
      {"another scope", [](CloudMap& m) { m["accountScope"] = "shops"; }},
      {"short manifest id", [](CloudMap& m) { m["manifestId"] = "abc"; }},
      {"upper-case digest", [](CloudMap& m) { m["manifestDigest"] = std::string(64, 'D'); }},
      {"expiry not an integer", [](CloudMap& m) { m["expiresAtMs"] = "soon"; }},
      {"shops out of order",
       [](CloudMap& m) {
         m["storeIds"] = cloudTexts({kShopTwo, kShopOne});
       }},
      {"a shop twice",
       [](CloudMap& m) {
         m["storeIds"] = cloudTexts({kShopOne, kShopOne});
       }},
      {"the demo shop", [](CloudMap& m) { m["storeIds"] = cloudTexts({"0812345678"}); }},
      {"nine digits", [](CloudMap& m) { m["storeIds"] = cloudTexts({"086111222"}); }},
      {"stores misses one",
       [](CloudMap& m) {
         m["stores"] = CloudArray{CloudMap{{"storeId", kShopOne}}};
       }},
      {"stores names one twice",
       [](CloudMap& m) {
         // Both shops are present, so comparing the two lists as sets would miss this; the
         // repeated entry itself has to be noticed.
         m["stores"] = CloudArray{CloudMap{{"storeId", kShopOne}}, CloudMap{{"storeId", kShopOne}},
                                  CloudMap{{"storeId", kShopTwo}}};
       }},
      {"name too long",
       [](CloudMap& m) {
         m["stores"] = CloudArray{CloudMap{{"storeId", kShopOne}, {"name", std::string(161, 'x')}},
                                  CloudMap{{"storeId", kShopTwo}}};
       }},
      {"apple flag not a bool", [](CloudMap& m) { m["requiresAppleRevocation"] = "no"; }},
      {"can delete with blockers", [](CloudMap& m) { m["blockers"] = cloudTexts({"open_orders"}); }},
      {"another provider", [](CloudMap& m) { m["linkedProviders"] = cloudTexts({"password"}); }},
      {"retention of 0 days",
       [](CloudMap& m) {
         // 0 here and 3651 in the next entry lie outside the accepted range, while the 30 days of
         // retentionEntry() are read without complaint in the next test.
         m["retentionSummary"] = CloudArray{CloudMap{{"family", "f"}, {"reason", "r"}, {"retentionDays", 0}}};
       }},
      {"retention of 3651 days",
       [](CloudMap& m) {
         m["retentionSummary"] = CloudArray{CloudMap{{"family", "f"}, {"reason", "r"}, {"retentionDays", 3651}}};
       }},
      {"retention without a family",
       [](CloudMap& m) {
         // 3 days is within the range, which leaves the missing family as the only fault.
         m["retentionSummary"] = CloudArray{CloudMap{{"reason", "r"}, {"retentionDays", 3}}};
       }},
      {"retention not a list", [](CloudMap& m) { m["retentionSummary"] = CloudMap{}; }},
      {"can delete not a bool", [](CloudMap& m) { m["canDelete"] = 1; }},
  };
  // The unchanged reply has to pass first, otherwise the refusals below would prove nothing.
  EXPECT_EQ(breachOf([] { AccountDeletionManifest::parse(manifestReply()); }), "accepted");
  for (const Case& c : cases) {
    // A fresh reply for each case keeps one change from carrying over into the next.
    CloudMap reply = manifestReply();
    c.change(reply);
    EXPECT_EQ(breachOf([&] { AccountDeletionManifest::parse(reply); }), manifestCode) << c.name;
  }
}

TEST(AccountDeletionManifest, ReadsShopsNamesAndRetentionLines) {
  CloudMap reply = manifestReply();
  // Both lists are emptied together because they must name the same shops. An account without
  // shops still has a valid manifest.
  reply["storeIds"] = CloudArray{};
  reply["stores"] = CloudArray{};
  // The three ways a retention entry can state its end: a number of days, a fixed time, or a
  // marker kept without limit. An entry with none of them is refused, as the receipt test below
  // shows.
  reply["retentionSummary"] =
      CloudArray{retentionEntry(), CloudMap{{"family", "f"}, {"reason", "บัญชี"}, {"expiresAtMs", kNowMs}},
                 CloudMap{{"family", "f"}, {"reason", "กันข้อมูลกลับ"}, {"permanentMinimalSuppression", true}}};
  const AccountDeletionManifest empty = AccountDeletionManifest::parse(reply);
  EXPECT_TRUE(empty.storeIds.empty());
  EXPECT_EQ(empty.retentionSummary,
            (std::vector<std::string>{"ภาษีขาย · เก็บ 30 วันหลังดำเนินการ", "บัญชี · เก็บถึง 2/3/2026",
                                      "กันข้อมูลกลับ · เก็บเฉพาะเครื่องหมายป้องกันข้อมูลกลับมาโดยไม่มีกำหนด"}));
  const AccountDeletionManifest two = AccountDeletionManifest::parse(manifestReply());
  // A shop without a name keeps its entry with an empty text, so the map still covers both shops.
  EXPECT_EQ(two.storeNames, (std::map<std::string, std::string>{{kShopOne, "ร้านหนึ่ง"}, {kShopTwo, ""}}));
}

TEST(AccountDeletionReceipt, EachBreachOfTheRulesIsRefused) {
  FakeDeletionServer server;
  // No submit has run against this server, so the operation id and the confirmed shops are filled
  // in by hand.
  server.operationId = std::string(64, 'c');
  server.confirmed = cloudTexts({kShopOne});
  struct Case {
    const char* name;
    std::function<void(CloudMap&)> change;
    // Cases that leave this out expect the receipt's own code. Only the retention case overrides
    // it, because a bad retention list is reported with the manifest's code even inside a receipt.
    std::string code = "invalid_server_receipt";
  };
  const Case cases[] = {
      {"another operation", [](CloudMap& m) { m["operationId"] = std::string(64, 'e'); }},
      {"bad request id", [](CloudMap& m) { m["requestId"] = "r1"; }},
      {"unknown status", [](CloudMap& m) { m["status"] = "queued"; }},
      {"cancellable while processing",
       [](CloudMap& m) {
         m["status"] = "processing";
         m["canCancel"] = true;
       }},
      {"deleted while awaiting identity deletion",
       [](CloudMap& m) {
         // Cancelling is switched off as well, so that the deleted flag is the only thing at odds
         // with the status.
         m["status"] = "awaiting_identity_deletion";
         m["canCancel"] = false;
         m["accountDeleted"] = true;
       }},
      {"completed but not deleted",
       [](CloudMap& m) {
         // The deleted flag keeps its value from the valid reply, and a completed status must not
         // come without it.
         m["status"] = "completed";
         m["canCancel"] = false;
       }},
      {"bad phase", [](CloudMap& m) { m["phase"] = "Phase-1"; }},
      {"bad scope digest", [](CloudMap& m) { m["storeScopeDigest"] = "x"; }},
      {"bad retention",
       [](CloudMap& m) {
         m["retentionSummary"] = CloudArray{CloudMap{{"family", "f"}, {"reason", "r"}}};
       },
       "invalid_server_manifest"},
  };
  const std::string op(64, 'c');
  EXPECT_EQ(breachOf([&] { AccountDeletionReceipt::parse(server.receiptReply(), op, kRequestId); }), "accepted");
  // The third argument is the request id the caller already knows, and a well-formed but different
  // one is refused. The loop below leaves it out, so there "r1" fails for its form and not for a
  // mismatch.
  EXPECT_EQ(breachOf([&] { AccountDeletionReceipt::parse(server.receiptReply(), op, std::string(64, 'f')); }),
            "invalid_server_receipt");
  for (const Case& c : cases) {
    CloudMap reply = server.receiptReply();
    c.change(reply);
    EXPECT_EQ(breachOf([&] { AccountDeletionReceipt::parse(reply, op); }), c.code) << c.name;
  }
}

TEST(AccountDeletionService, PreparesSubmitsAndCancels) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.prepareAndSubmit();
  // One confirmation covers both preparing and submitting; the entry joins the provider and the
  // user id.
  EXPECT_EQ(world.reauthentications, (std::vector<std::string>{"google.com:google_owner_1"}));
  ASSERT_TRUE(world.service->receipt());
  EXPECT_EQ(accountDeletionStatusLine(*world.service->receipt(), false), "รับคำขอแล้ว · ยังยกเลิกได้");
  EXPECT_EQ(world.service->localReceipt()->requestId, kRequestId);
  // While a request is open, a second one can't be submitted.
  EXPECT_FALSE(world.service->canSubmit());
  world.settle(world.service->cancel());
  EXPECT_EQ(world.code(), "none");
  EXPECT_EQ(world.service->receipt()->status, "cancelled");
  // A terminal request lets a new one be confirmed.
  EXPECT_TRUE(world.service->canSubmit());
  // Cancelling isn't repeatable: the request is already cancelled, so the second call is refused
  // and not silently accepted.
  world.settle(world.service->cancel());
  EXPECT_EQ(world.code(), "request_not_cancellable");
  EXPECT_TRUE(world.purged.empty());
}

TEST(AccountDeletionService, SubmitNeedsTheManifestsOwnListAndAStoredReceipt) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.settle(world.service->prepare("google.com"));
  // The same two shops in the other order don't count as a confirmation of this manifest; the list
  // has to match exactly.
  world.settle(world.service->submit({kShopTwo, kShopOne}));
  EXPECT_EQ(world.code(), "fresh_manifest_confirmation_required");
  // The receipt is written before the server is asked. If it can't be stored, no request may leave
  // the device, since a lost answer could then not be looked up again; hence the count of 0 below.
  world.prefs.failWrites(true);
  world.settle(world.service->submit({kShopOne, kShopTwo}));
  EXPECT_EQ(world.code(), "local_receipt_not_saved");
  EXPECT_EQ(world.server.requests, 0);
  world.settle(world.service->prepare("password"));
  EXPECT_EQ(world.code(), "unsupported_provider");
}

TEST(AccountDeletionService, AUserSwitchDuringPrepareDropsTheManifest) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  // The switch happens after the identity was confirmed but before prepare is done. The service
  // has to compare the user again after that wait, or the manifest would be offered to someone who
  // never confirmed.
  world.afterReauthenticate = [&] { world.signIn("google_other"); };
  world.settle(world.service->prepare("google.com"));
  EXPECT_EQ(world.code(), "identity_changed");
  EXPECT_FALSE(world.service->manifest());
  EXPECT_FALSE(world.service->canSubmit());
}

TEST(AccountDeletionService, FinalizeCompletesPurgesOnceAndSignsOut) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.prepareAndSubmit();
  // The server hasn't reported its data as purged yet, so finalizing is refused. The same service
  // can try again once the status has moved on.
  world.settle(world.service->finalize());
  EXPECT_EQ(world.code(), "data_purge_not_verified");
  world.server.status = "awaiting_identity_deletion";
  world.settle(world.service->finalize());
  EXPECT_EQ(world.code(), "none");
  EXPECT_EQ(world.identityDeletions, 1);
  // This manifest asks for no Apple revocation; the Apple test below shows the value sent when one
  // was needed.
  EXPECT_EQ(world.server.finalizedWith, "not_required");
  // The purge is recorded once, as the owner's user id followed by the confirmed shops as a JSON
  // list.
  EXPECT_EQ(world.purged, (std::vector<std::string>{R"(google_owner_1:["0861112222","0893334444"])"}));
  // This mark is stored with the receipt and lets a later start know that the local data has
  // already been cleared.
  EXPECT_TRUE(world.service->localReceipt()->localCleaned);
  EXPECT_EQ(accountDeletionStatusLine(*world.service->receipt(), true), "ลบบัญชีและข้อมูลตามขอบเขตที่ยืนยันแล้ว");
  EXPECT_FALSE(world.prefs.containsKey(pref_keys::kShopSession));
  EXPECT_FALSE(world.prefs.containsKey("tamberlo_support_v1_" + std::string(kShopTwo)));
  EXPECT_EQ(world.cloud.auth().currentUser().uid, "");
  EXPECT_EQ(world.signOuts, 1);
  // A second completion report purges nothing again.
  auto again = world.restarted();
  world.settle(again->restoreReceipt());
  EXPECT_EQ(again->error().value_or("none"), "none");
  EXPECT_EQ(world.purged.size(), 1u);
  // Signing out is repeated although the purge isn't, so this counts one from finalizing and one
  // from the restore.
  EXPECT_EQ(world.signOuts, 2);
}

TEST(AccountDeletionService, CompletionWhileAnotherUserIsSignedInPurgesButKeepsThatUser) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.prepareAndSubmit();
  // The local data to clear belongs to the owner named in the receipt, not to whoever is signed in
  // when the completion arrives. Signing out here would hit the wrong user.
  world.signIn("google_other");
  world.server.status = "completed";
  world.settle(world.service->refresh());
  EXPECT_EQ(world.code(), "none");
  EXPECT_EQ(world.purged.size(), 1u);
  EXPECT_EQ(world.signOuts, 0);
  EXPECT_EQ(world.cloud.auth().currentUser().uid, "google_other");
}

TEST(AccountDeletionService, AReceiptForOtherShopsIsNotPurged) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.prepareAndSubmit();
  world.server.status = "completed";
  // The user confirmed two shops but the server now reports one. The mismatch has to be caught
  // before anything local is cleared, because a purge can't be taken back.
  world.server.confirmed = cloudTexts({kShopOne});
  world.settle(world.service->refresh());
  EXPECT_EQ(world.code(), "invalid_server_receipt");
  EXPECT_TRUE(world.purged.empty());
}

// The application stopped between storing the receipt and its request id.
TEST(AccountDeletionService, ALostAnswerIsFoundAgainByOperationId) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  // Only the answer is lost. The server does hold the request, which is why the restarted service
  // can find it.
  world.server.loseAnswer = true;
  world.settle(world.service->prepare("google.com"));
  world.settle(world.service->submit({kShopOne, kShopTwo}));
  EXPECT_EQ(world.code(), "request_not_confirmed");
  // The receipt was stored without a request id, which leaves the operation id as the only way to
  // ask for the request.
  EXPECT_EQ(world.service->localReceipt()->requestId, std::nullopt);
  auto restarted = world.restarted();
  world.settle(restarted->restoreReceipt());
  EXPECT_EQ(restarted->error().value_or("none"), "none");
  EXPECT_EQ(restarted->localReceipt()->requestId, kRequestId);
  // The id that was found is written back as well, so the next start doesn't depend on the search
  // by operation id.
  const auto stored = nlohmann::json::parse(*world.prefs.getString(pref_keys::kAccountDeletionReceipt));
  EXPECT_EQ(stored["requestId"], kRequestId);
}

// The receipt secret is the request's bearer secret: it is never stored in
// clear, and a receipt from before that still reads.
TEST(AccountDeletionService, TheReceiptSecretIsStoredProtected) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  world.prepareAndSubmit();
  auto stored = nlohmann::json::parse(*world.prefs.getString(pref_keys::kAccountDeletionReceipt));
  const std::string secret = world.service->localReceipt()->receiptSecret;
  EXPECT_TRUE(SecretProtector::isProtected(stored["receiptSecret"].get<std::string>()));
  // Searches the whole stored text and not just the one field, so a clear copy elsewhere in the
  // receipt would be noticed too.
  EXPECT_EQ(world.prefs.getString(pref_keys::kAccountDeletionReceipt)->find(secret), std::string::npos);
  // Puts the clear secret in the protected one's place; restoring must give back the same secret.
  stored["receiptSecret"] = secret;
  world.prefs.setString(pref_keys::kAccountDeletionReceipt, stored.dump());
  auto restarted = world.restarted();
  world.settle(restarted->restoreReceipt());
  EXPECT_EQ(restarted->error().value_or("none"), "none");
  EXPECT_EQ(restarted->localReceipt()->receiptSecret, secret);
  // This value must not pass for a clear secret like the one above. It can't be opened, so the
  // receipt as a whole is refused.
  stored["receiptSecret"] = "enc1:AAAA";
  world.prefs.setString(pref_keys::kAccountDeletionReceipt, stored.dump());
  auto broken = world.restarted();
  world.settle(broken->restoreReceipt());
  EXPECT_EQ(broken->error().value_or("none"), "invalid_local_receipt");
}

TEST(AccountDeletionService, AppleRevocationMustBeRecordedBeforeFinalizing) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  // Set before preparing, because the service takes this requirement from the manifest it receives
  // then.
  world.server.manifest["requiresAppleRevocation"] = true;
  world.prepareAndSubmit();
  world.server.status = "awaiting_identity_deletion";
  world.settle(world.service->finalize());
  // The refusal leaves the request open: once the revocation succeeds, finalizing again on the
  // same service completes it.
  EXPECT_EQ(world.code(), "apple_revocation_not_confirmed");
  world.revokeApple = true;
  world.settle(world.service->finalize());
  EXPECT_EQ(world.code(), "none");
  EXPECT_EQ(world.server.finalizedWith, "firebase_client_sdk");
}

// On this device the cloud authentication cannot re-authenticate with a
// provider, so the real identity fails the way a refused sign-in does.
TEST(AccountDeletionService, TheRealIdentityOnTheEmbeddedCloudCannotConfirm) {
  OwnLoopDeletionWorld own;
  DeletionWorld& world = own.world;
  CloudGoogleSignIn google(world.cloud.auth());
  AccountDeletionIdentity identity(world.cloud.auth(), google);
  AccountDeletionParts parts = world.parts();
  // Replaces only the confirmation step and leaves the world's other parts in place. The lambda
  // refers to the identity above, which is declared before the service and so outlives it.
  parts.reauthenticate = [&](const std::string& provider, const std::string& uid) {
    return identity.reauthenticate(provider, uid);
  };
  AccountDeletionService service(std::move(parts));
  // The owner exists and has Google linked, so the failure comes from the confirmation itself and
  // not from a missing user or provider.
  world.cloudStore.users().put({.uid = kOwnerUid, .providerIds = {"google.com"}});
  world.signIn(kOwnerUid);
  world.settle(service.prepare("google.com"));
  EXPECT_EQ(service.error().value_or("none"), "identity_confirmation_failed");
}

TEST(AccountDeletionService, ShopPasswordAndDemoIdentitiesAreRefused) {
  // Google is an accepted provider, so the refusal is down to the user id alone. A new world for
  // each id keeps the first refusal out of the second.
  for (const char* uid : {"shop_0861112222", "demo"}) {
    OwnLoopDeletionWorld own;
    DeletionWorld& world = own.world;
    world.signIn(uid);
    world.settle(world.service->prepare("google.com"));
    EXPECT_EQ(world.code(), "canonical_identity_required") << uid;
  }
}

TEST(AccountDeletionTexts, CodesBecomeThePanelsMessages) {
  EXPECT_EQ(accountDeletionMessage("provider_not_linked"), "กรุณาเลือก Google หรือ Apple ของบัญชีที่ต้องการลบ");
  // The wording depends on how far the deletion got: here the account is already gone and only
  // local data remains, so the user is told to check the status again. The next message likewise
  // keeps the existing request instead of suggesting a new one.
  EXPECT_EQ(accountDeletionMessage("local_fence_not_saved"), "ลบบัญชีแล้ว แต่ข้อมูลในเครื่องยังลบไม่ครบ กดตรวจสถานะเพื่อลองต่อ");
  EXPECT_EQ(accountDeletionMessage("receipt_secret_mismatch"), "ยังยืนยันผลไม่ได้ กดตรวจสถานะเพื่อใช้คำขอเดิมต่อ");
  // Comes from a separate function, which has its own texts for the local deletion.
  EXPECT_EQ(localAccountDeletionMessage("local_credentials_changed"), "บัญชีหรือร้านเปลี่ยน กรุณาเปิดหน้านี้ใหม่จากบัญชีเจ้าของร้าน");
}

}  // namespace
}  // namespace tamberlo
