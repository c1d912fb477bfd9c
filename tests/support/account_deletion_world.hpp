/*
 * Gives tests of the account deletion a complete setting: a scripted server that remembers the
 * request made to it, and a device whose service is wired to it. Calls go from the service through
 * the embedded cloud's functions into the server, whose replies are built from its current fields,
 * so a test steers a case by changing a field between calls. The device records each
 * reauthentication, identity deletion, purge and sign-out. Futures finish only while the loop
 * runs, which settle() takes care of.
 */
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
#include "services/auth/account_deletion_service.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

// The owner's account deletion against a deletion server played behind the
// embedded cloud's callable functions.
namespace tamberlo::testing {

inline constexpr const char* kOwnerUid = "google_owner_1";
inline constexpr const char* kShopOne = "0861112222";
inline constexpr const char* kShopTwo = "0893334444";
// The three 64-character ids are built from different letters, so one returned in place of another
// can't compare equal.
inline const std::string kManifestId(64, 'a');
inline const std::string kManifestDigest(64, 'd');
inline const std::string kRequestId(64, 'b');
// 2026-03-02 10:15 in UTC+7, the tests' now.
inline constexpr int64_t kNowMs = 1772421300000;

inline CloudArray cloudTexts(const std::vector<std::string>& texts) { return CloudArray(texts.begin(), texts.end()); }

// Used by both the manifest and the receipt, so the two retention summaries agree.
inline CloudMap retentionEntry() { return {{"family", "sales"}, {"reason", "ภาษีขาย"}, {"retentionDays", 30}}; }

// The manifest the fake server prepares, and each breach's starting point.
inline CloudMap manifestReply() {
  // Describes an account that may be deleted: no blockers, no Apple step and an expiry 600000 ms
  // (10 minutes) after kNowMs, which the fixed clock doesn't reach. The second shop has a null
  // name, so reading a shop without a name is covered too.
  return {{"version", 2},
          {"accountScope", "firebase_identity_and_all_owned_shops"},
          {"manifestId", kManifestId},
          {"manifestDigest", kManifestDigest},
          {"expiresAtMs", kNowMs + 600000},
          {"storeIds", cloudTexts({kShopOne, kShopTwo})},
          {"stores", CloudArray{CloudMap{{"storeId", kShopOne}, {"name", "ร้านหนึ่ง"}},
                                CloudMap{{"storeId", kShopTwo}, {"name", nullptr}}}},
          {"requiresAppleRevocation", false},
          {"blockers", CloudArray{}},
          {"retentionSummary", CloudArray{retentionEntry()}},
          {"linkedProviders", cloudTexts({"google.com"})},
          {"canDelete", true}};
}

// The deletion server behind the embedded cloud's callables.
struct FakeDeletionServer {
  // The functions hold `this`, so the server must stay where it is for as long as calls can
  // arrive. They read the fields at the time of the call, so changes made after install() still
  // take effect.
  void install(EmbeddedCallables& callables) {
    callables.add("prepareAccountDeletionManifest", [this](const CloudMap& data, const CallableCaller&) {
      // Kept because every receipt has to repeat the operation id of the latest manifest call.
      operationId = data.at("operationId").asString();
      return Future<CloudMap>::value(manifest);
    });
    callables.add("requestAccountDeletion", [this](const CloudMap& data, const CallableCaller&) {
      ++requests;
      secret = data.at("receiptSecret").asString();
      confirmed = data.at("confirmedStoreIds");
      status = "pending";
      // The request is already counted and stored at this point, so the caller sees a failure
      // while the server has a pending deletion. A later status call then reports it.
      if (loseAnswer) return Future<CloudMap>::failed(CloudException(cloud_code::kUnavailable, "lost"));
      CloudMap reply = receiptReply();
      // Added here only; the other receipts describe the shops through the digest alone.
      reply["storeIds"] = confirmed;
      return Future<CloudMap>::value(reply);
    });
    callables.add("getAccountDeletionRequest",
                  [this](const CloudMap&, const CallableCaller&) { return Future<CloudMap>::value(receiptReply()); });
    callables.add("getAccountDeletionReceipt", [this](const CloudMap& data, const CallableCaller&) {
      // The secret must be the one sent with the latest request; the reason in the error's details
      // tells this refusal from other denied calls.
      if (data.at("receiptSecret").asString() != secret) {
        return Future<CloudMap>::failed(
            CloudException(cloud_code::kPermissionDenied, "secret", CloudMap{{"reason", "receipt_secret_mismatch"}}));
      }
      return Future<CloudMap>::value(receiptReply());
    });
    callables.add("cancelAccountDeletionRequest", [this](const CloudMap&, const CallableCaller&) {
      status = "cancelled";
      return Future<CloudMap>::value(receiptReply());
    });
    callables.add("finalizeAccountDeletion", [this](const CloudMap& data, const CallableCaller&) {
      // Keeps what the client said about the provider's revocation, for a test to check.
      finalizedWith = data.at("providerRevocation").asString();
      status = "completed";
      return Future<CloudMap>::value(receiptReply());
    });
  }

  // Both flags follow from the status, so they can't contradict it: "pending" can be cancelled,
  // "completed" means the account is deleted, and "cancelled" gives false for both. The digest is
  // computed from the confirmed shops with the application's own function.
  CloudMap receiptReply() const {
    std::vector<std::string> ids;
    for (const CloudValue& id : confirmed.asArray()) ids.push_back(id.asString());
    return {{"operationId", operationId},
            {"requestId", kRequestId},
            {"status", status},
            {"canCancel", status == "pending"},
            {"accountDeleted", status == "completed"},
            {"storeScopeDigest", account_deletion::accountDeletionStoreScopeDigest(ids)},
            {"retentionSummary", CloudArray{retentionEntry()}}};
  }

  CloudMap manifest = manifestReply();
  std::string operationId;
  std::string secret;
  // Starts as an empty array because receiptReply() calls asArray() on it, even when no request
  // has come in yet.
  CloudValue confirmed = CloudArray{};
  std::string status = "pending";
  std::string finalizedWith;
  bool loseAnswer = false;
  // Counts requests whose answer was lost as well, so a repeated request shows up here.
  int requests = 0;
};

// The owner's device: the embedded cloud with the fake server, the shops'
// data in memory preferences, and scripted identity functions.
struct DeletionWorld {
  // `loop`: the scheduler the cloud and the purge run on (a widget
  // harness passes its own).
  explicit DeletionWorld(ManualScheduler& scheduler) : loop(scheduler) {
    // The member initialisers have run by now, so `service` already exists. It asks for the
    // current user through a callback and therefore sees the sign-in below.
    server.install(cloudStore.callables());
    cloudStore.users().put({.uid = kOwnerUid, .providerIds = {"google.com"}});
    cloudStore.users().put({.uid = "google_other", .providerIds = {"google.com"}});
    signIn(kOwnerUid);
    // Each shop has something stored on the device, so a purge of either has data to work on.
    prefs.setString(pref_keys::kShopSession, std::string(R"({"storeId":")") + kShopOne + R"("})");
    prefs.setString("tamberlo_support_v1_" + std::string(kShopTwo), "[]");
  }

  // The callbacks hold `this`, so the world must outlive any service built from these parts. They
  // note the call first and then act, so a step that fails is still on record.
  AccountDeletionParts parts() {
    return {.preferences = prefs,
            .protector = protector,
            .clock = clock,
            .random = [this](size_t n) { return Bytes(n, static_cast<uint8_t>(++randomSeed)); },
            .currentUid = [this] { return cloud.auth().currentUser().uid; },
            .call = [this](const std::string& name,
                           CloudMap payload) { return cloud.functions().call(name, std::move(payload)); },
            .reauthenticate =
                [this](const std::string& provider, const std::string& uid) {
                  reauthentications.push_back(provider + ":" + uid);
                  // Runs before the service learns that the reauthentication is done, so a test
                  // can change something, such as the signed-in user, in between.
                  if (afterReauthenticate) afterReauthenticate();
                  return Future<void>::done();
                },
            .deleteIdentity =
                [this](const std::string&, bool, std::function<Future<void>()> onRevoked) {
                  ++identityDeletions;
                  // Hands back the future of onRevoked(), so the deletion isn't finished until the
                  // service's own revocation step is.
                  if (revokeApple) return onRevoked();
                  return Future<void>::done();
                },
            .purge =
                [this](std::string actor, std::vector<std::string> ids) {
                  // The entry is written before the real cleanup runs, in the form "actor:shops".
                  purged.push_back(actor + ":" + account_deletion::storeListText(ids));
                  return cleanup.purge(std::move(actor), std::move(ids));
                },
            .signOut =
                [this] {
                  ++signOuts;
                  return cloud.auth().signOut();
                }};
  }

  void signIn(const std::string& uid) {
    settle(cloud.auth().signInWithCustomToken(cloudStore.users().mintCustomToken(uid)));
  }
  // Checks that the future is done, not that it succeeded; a failure of the service is read
  // through code(). A failed ASSERT leaves only this function, and the calling test goes on.
  template <class T>
  void settle(const Future<T>& future) {
    loop.runUntil([&] { return future.isDone(); });
    ASSERT_TRUE(future.isDone());
  }
  std::string code() const { return service->error().value_or("none"); }
  // The order matters, since submit() confirms the shops of the manifest that prepare() fetched.
  // Each code is checked at once, so a failed first step isn't mistaken for a failed submit.
  void prepareAndSubmit() {
    settle(service->prepare("google.com"));
    ASSERT_EQ(code(), "none");
    settle(service->submit({kShopOne, kShopTwo}));
    ASSERT_EQ(code(), "none");
  }
  // A new service over the same preferences, protector and cloud, as after a restart of the
  // application. The old `service` stays alive beside it, and the random values carry on instead
  // of starting again.
  std::unique_ptr<AccountDeletionService> restarted() { return std::make_unique<AccountDeletionService>(parts()); }

  // The order of these members matters: temp gives its path to protector and fences, cloudStore
  // needs loop, and cleanup needs fences, prefs and loop.
  TempFolder temp;
  ManualScheduler& loop;
  FixedClock clock{DateTime::fromMillisecondsSinceEpoch(kNowMs)};
  EmbeddedCloudStore cloudStore{loop};
  EmbeddedCloudClient cloud{cloudStore};
  FakeDeletionServer server;
  MemoryPreferences prefs;
  SecretProtector protector{AppSupportDirectory(temp.path())};
  testing::FenceWorld fences{temp.path()};
  // Both callbacks finish at once, so they neither delay a purge nor make it fail.
  AccountDeletionLocalCleanup cleanup{fences.fence, prefs, loop,
                                      [](const std::set<std::string>&) { return Future<void>::done(); },
                                      [](const std::set<std::string>&) { return Future<void>::done(); }};
  int randomSeed = 0;
  std::vector<std::string> reauthentications;
  std::function<void()> afterReauthenticate;
  int identityDeletions = 0;
  bool revokeApple = false;
  std::vector<std::string> purged;
  int signOuts = 0;
  // Must stay last: parts() refers to the members above, so they have to exist before the service
  // is built and must still be there when it is destroyed.
  std::unique_ptr<AccountDeletionService> service = std::make_unique<AccountDeletionService>(parts());
};

}  // namespace tamberlo::testing
