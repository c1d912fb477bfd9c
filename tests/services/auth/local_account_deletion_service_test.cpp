/*
 * Exercises the removal of a shop's local account from one device: the checks before it, the
 * stored receipt, the purge, and the outcome the service reports. A test builds a
 * LocalRemovalWorld, may change its owner flag, credential, hook or purge result, calls remove,
 * and then compares the error code, the receipt text and the number of purges. The world owns the
 * preferences, fence and loop that the service works on, so a restart is played by a second world
 * that receives just the first one's receipt.
 */
#include "services/auth/local_account_deletion_service.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

constexpr const char* kRemovedShop = "0823334444";
constexpr const char* kRemovalPassword = "ร้านเรา1234";

// A device with the shop's local account and session, removal parts the
// test can change.
struct LocalRemovalWorld {
  // The storeId goes to the coordinator alone. The credential and the seeded preferences keep
  // kRemovedShop, so a world made with another code has a service whose shop differs from the
  // stored account.
  explicit LocalRemovalWorld(std::string storeId = kRemovedShop)
      : fences(temp.path()),
        texts(prefs, fences.fence),
        cleanup(
            fences.fence, prefs, loop, [](const std::set<std::string>&) { return Future<void>::done(); },
            [](const std::set<std::string>&) { return Future<void>::done(); }),
        credential(LocalAccountCredential{.storeId = kRemovedShop,
                                          .passwordHash = ShopAuthStore::hashPassword(kRemovalPassword)}),
        coordinator(std::move(storeId), parts()) {
    // Two rows are seeded so that a test can tell the removal of one shop's row from the loss of
    // the whole list.
    prefs.setString(pref_keys::kShopAuth,
                    std::string(R"([{"storeId":")") + kRemovedShop + R"("},{"storeId":"0898887777"}])");
    prefs.setString(pref_keys::kShopSession, std::string(R"({"storeId":")") + kRemovedShop + R"("})");
  }

  // The lambdas capture this and read the fields at each call, so a test can change owner,
  // credential, afterLoad or failPurge after construction and the service still sees it. The world
  // must therefore stay at its address while the service is in use.
  LocalAccountDeletionParts parts() {
    return {.preferences = prefs,
            .texts = texts,
            .isOwner = [this] { return owner; },
            .loadCredential =
                [this] {
                  ++credentialLoads;
                  // The answer is built before the hook runs, so a change made by afterLoad shows
                  // in a later load, not in this one.
                  auto answer = Future<std::optional<LocalAccountCredential>>::value(credential);
                  if (afterLoad) afterLoad();
                  return answer;
                },
            .purge =
                [this](std::string actor, std::vector<std::string> ids) {
                  // Counting comes before the failure branch, so purges tells how often a purge
                  // was asked for, whether or not it succeeded.
                  ++purges;
                  if (failPurge) return Future<void>::failed(AccountDeletionException("local_cleanup_not_complete"));
                  return cleanup.purge(std::move(actor), std::move(ids));
                }};
  }

  LocalAccountDeletionService& service() { return coordinator.service; }
  // Runs the loop until the removal is done and expects its future to carry no error: refusals are
  // read through errorCode instead. A failed ASSERT here leaves this helper but not the calling
  // test.
  void remove(const std::string& password) {
    auto done = service().remove(password);
    loop.runUntil([&] { return done.isDone(); });
    ASSERT_FALSE(done.hasError());
  }
  std::optional<std::string> receipt() const {
    return prefs.getString(LocalAccountDeletionService::receiptKey(kRemovedShop));
  }
  // Turns an absent error into "none", so tests can compare success and refusal with one kind of
  // text.
  std::string errorCode() const { return service().error().value_or("none"); }
  const LocalAccountDeletionService& service() const { return coordinator.service; }

  TempFolder temp;
  ManualScheduler loop;
  MemoryPreferences prefs;
  testing::FenceWorld fences;
  DurableTextStore texts;
  AccountDeletionLocalCleanup cleanup;
  bool owner = true;
  bool failPurge = false;
  int purges = 0;
  int credentialLoads = 0;
  std::optional<LocalAccountCredential> credential;
  std::function<void()> afterLoad;
  // Members are built in declaration order and destroyed in reverse. The coordinator stays last
  // because parts() hands it references to prefs and texts and lambdas that use the fields above.
  LocalAccountDeletionCoordinator coordinator;
};

// The ordered JSON keeps the fields in the order given here, and the tests compare the dumped text
// as a whole. Changing the order or a field name here breaks them even when the values agree.
std::string localReceipt(const std::string& storeId, const std::string& status,
                         const std::string& scope = "local_device_account_and_data", bool cloudDeleted = false) {
  return nlohmann::ordered_json{
      {"version", 1}, {"storeId", storeId}, {"scope", scope}, {"status", status}, {"cloudAccountDeleted", cloudDeleted}}
      .dump();
}

TEST(LocalAccountDeletionService, RemovesTheShopAndKeepsItsReceipt) {
  LocalRemovalWorld world;
  int told = 0;
  auto listening = world.service().listen([&] { ++told; });
  world.remove(kRemovalPassword);
  EXPECT_EQ(world.errorCode(), "none");
  EXPECT_TRUE(world.service().completed());
  EXPECT_EQ(world.prefs.getString(pref_keys::kShopAuth), R"([{"storeId":"0898887777"}])");
  EXPECT_FALSE(world.prefs.containsKey(pref_keys::kShopSession));
  EXPECT_EQ(world.receipt(), localReceipt(kRemovedShop, "completed"));
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(world.fences.fence.fencedStores().get().contains(kRemovedShop));
  // Completion is final.
  world.remove(kRemovalPassword);
  // Still 1 after the second remove, so a completed removal does not reach the purge again.
  EXPECT_EQ(world.purges, 1);
}

// Each case spoils one condition in a new world. Whatever the reason for the refusal, it must come
// before a receipt is written or a purge is asked for, and it must leave the service not busy.
TEST(LocalAccountDeletionService, RefusesWithoutAProvenPasswordAndRemovesNothing) {
  struct Case {
    const char* name;
    std::function<void(LocalRemovalWorld&)> change;
    const char* password;
    const char* code;
  };
  // The empty-hash case also gives an empty password, so a plain comparison of the two blanks
  // would wrongly match. The last two cases use the hook to change the world between the first
  // load and the end of the check.
  const Case cases[] = {
      {"wrong password", [](LocalRemovalWorld&) {}, "wrong", "local_password_not_verified"},
      {"no credential", [](LocalRemovalWorld& w) { w.credential.reset(); }, kRemovalPassword,
       "local_password_not_verified"},
      {"another shop's credential", [](LocalRemovalWorld& w) { w.credential->storeId = "0898887777"; },
       kRemovalPassword, "local_password_not_verified"},
      {"cloud-confirmed account", [](LocalRemovalWorld& w) { w.credential->requiresCloudConfirmation = true; },
       kRemovalPassword, "local_password_not_verified"},
      {"empty hash", [](LocalRemovalWorld& w) { w.credential->passwordHash.clear(); }, "",
       "local_password_not_verified"},
      {"not the owner", [](LocalRemovalWorld& w) { w.owner = false; }, kRemovalPassword,
       "local_owner_confirmation_required"},
      {"owner changes while the password is checked",
       [](LocalRemovalWorld& w) { w.afterLoad = [&w] { w.owner = false; }; }, kRemovalPassword,
       "local_owner_confirmation_required"},
      {"password changes while it is checked",
       [](LocalRemovalWorld& w) {
         w.afterLoad = [&w] {
           // credentialLoads is already 1 when the hook runs in the first load, so the hash
           // changes just once. A further load then returns a different hash from the one the
           // password was checked against.
           if (w.credentialLoads == 1) w.credential->passwordHash = ShopAuthStore::hashPassword("new");
         };
       },
       kRemovalPassword, "local_credentials_changed"},
  };
  for (const Case& c : cases) {
    LocalRemovalWorld world;
    c.change(world);
    world.remove(c.password);
    EXPECT_EQ(world.errorCode(), c.code) << c.name;
    EXPECT_EQ(world.receipt(), std::nullopt) << c.name;
    EXPECT_EQ(world.purges, 0) << c.name;
    EXPECT_FALSE(world.service().busy()) << c.name;
  }
}

// The owner flag is true here, yet the answer is the owner error and not the password one, so the
// code itself is refused. The second code has nine digits where kRemovedShop has ten.
TEST(LocalAccountDeletionService, RefusesTheDemoShopAndCodesThatAreNotShops) {
  for (const char* code : {"0812345678", "082333444"}) {
    LocalRemovalWorld world(code);
    world.remove(kRemovalPassword);
    EXPECT_EQ(world.errorCode(), "local_owner_confirmation_required") << code;
    EXPECT_EQ(world.purges, 0);
  }
}

TEST(LocalAccountDeletionService, AFailedPurgeStaysPendingAndResumesWithoutThePassword) {
  LocalRemovalWorld world;
  world.failPurge = true;
  world.remove(kRemovalPassword);
  EXPECT_EQ(world.errorCode(), "local_cleanup_not_complete");
  EXPECT_TRUE(world.service().pending());
  // The receipt is already stored when the purge fails, which is what makes resuming possible.
  EXPECT_EQ(world.receipt(), localReceipt(kRemovedShop, "pending"));
  // After a restart the receipt alone says the password was proven.
  LocalRemovalWorld restarted;
  // Nothing else is carried over. The new world has failPurge off, so the resumed purge can
  // succeed.
  restarted.prefs.setString(LocalAccountDeletionService::receiptKey(kRemovedShop), *world.receipt());
  auto restored = restarted.service().restore();
  restarted.loop.runUntilIdle();
  EXPECT_TRUE(restarted.service().pending());
  restarted.credential.reset();
  restarted.remove("");
  EXPECT_EQ(restarted.errorCode(), "none");
  EXPECT_TRUE(restarted.service().completed());
  // With the credential gone, an empty password and zero loads, the resumed removal can rest on
  // nothing but the receipt.
  EXPECT_EQ(restarted.credentialLoads, 0);
  EXPECT_EQ(restarted.receipt(), localReceipt(kRemovedShop, "completed"));
}

// The first four receipts each differ from a valid pending one in a single field: shop, scope,
// cloud flag or status. The last is not JSON at all.
TEST(LocalAccountDeletionService, InvalidReceiptsAreRefused) {
  const std::string cases[] = {
      localReceipt("0898887777", "pending"),
      localReceipt(kRemovedShop, "pending", "firebase_identity_and_all_owned_shops"),
      localReceipt(kRemovedShop, "pending", "local_device_account_and_data", true),
      localReceipt(kRemovedShop, "started"),
      "not json",
  };
  for (const std::string& text : cases) {
    LocalRemovalWorld world;
    world.prefs.setString(LocalAccountDeletionService::receiptKey(kRemovedShop), text);
    auto restored = world.service().restore();
    world.loop.runUntilIdle();
    EXPECT_EQ(world.errorCode(), "invalid_local_receipt") << text;
    // Even the right password does not get past a bad receipt: it is neither ignored nor replaced
    // by a new removal.
    world.remove(kRemovalPassword);
    EXPECT_EQ(world.errorCode(), "invalid_local_receipt") << text;
    EXPECT_EQ(world.purges, 0) << text;
  }
}

TEST(LocalAccountDeletionService, ARefusedReceiptWriteSendsNothingToThePurge) {
  LocalRemovalWorld world;
  // Writes are made to fail after the constructor has seeded the account, so the first write to
  // fail is one made by the service. Without a stored receipt, a purge cut short could not be
  // resumed.
  world.prefs.failWrites(true);
  world.remove(kRemovalPassword);
  EXPECT_EQ(world.errorCode(), "local_receipt_not_saved");
  EXPECT_EQ(world.purges, 0);
}

}  // namespace
}  // namespace tamberlo
