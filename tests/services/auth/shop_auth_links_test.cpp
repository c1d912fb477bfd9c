/*
 * Runs the store's operations that link or unlink social sign-in and that record cloud password or
 * Google owner data, with two stores sharing one preference file. The authorizer passed to an
 * operation doubles as a hook: by counting its calls, a test can withdraw the right, replace the
 * record or write from the other window at a chosen check. The sweeping tests raise that position
 * until the operation finishes without reaching it. Results are then compared in memory and,
 * through a freshly started store, in the file. A LinkWorld has to be opened before an operation
 * runs on it.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo {
namespace {

using auth_test::failureOf;
using auth_test::valueOf;

constexpr const char* kLinkShop = "0891112222";
constexpr const char* kOtherWindowShop = "0893334444";
constexpr const char* kNewLinkShop = "0895556666";
constexpr const char* kLinkVersion = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kLinkTotpSecret = "JBFHX9CSUMMI2IFV";

// A connection to the preference file that can refuse text writes.
class RefusingPreferences : public SqlitePreferences {
 public:
  using SqlitePreferences::SqlitePreferences;
  // The attempt is counted before the decision, so a refused write counts too. While refuse is
  // set, the base class is not called and the stored text stays as it was.
  bool setString(std::string_view key, std::string_view value) override {
    ++textWrites;
    return !refuse && SqlitePreferences::setString(key, value);
  }
  bool refuse = false;
  int textWrites = 0;
};

ShopRegistration linkForm(std::string phone) {
  return {.email = "owner@shop.co",
          .ownerName = "สมชาย",
          .ownerPin = "1234",
          .password = "secret1",
          .phone = std::move(phone),
          .shopName = "ร้านสมชาย"};
}

// Drops the result so that operations with different result types fit the one signature of
// LinkOperation::run. A failure still passes through, because co_await rethrows it. The future is
// taken by value, so the coroutine owns it while it is suspended.
template <class T>
Future<void> settledVoid(Future<T> future) {
  co_await future;
}

// Two windows on one preference file: `store` acts, `other` keeps its own
// shop; the cloud shop password's server is scripted.
struct LinkWorld {
  // The order of the members matters, as they are built from top to bottom: the folder comes
  // before everything that uses its path, and the preferences, fence, scope, protector, clock and
  // loop come before the services that are given them.
  TempFolder folder;
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 0, 0)};
  testing::FenceWorld shell{folder.path()};
  SecretProtector protector{AppSupportDirectory(folder.path())};
  RefusingPreferences prefs{file()};
  SqlitePreferences otherPrefs{file()};
  ManualScheduler loop;
  std::string uid;  // who is signed in to the cloud
  // The scripted server's answer to getShopPasswordMode. It is read at each call, so a test can
  // change it between two operations.
  bool enrolled = false;
  CloudMap sessionReply;
  std::map<std::string, int> calls;
  std::string lastStoreId;
  ShopPasswordAuthService passwords{steps(), shell.scope, loop};
  // The two stores share fence, scope, protector and clock, but each has its own connection, so
  // what one stores reaches the other through the file.
  ShopAuthStore store{prefs, shell.fence, shell.scope, protector, clock};
  ShopAuthStore other{otherPrefs, shell.fence, shell.scope, protector, clock};

  std::string file() const { return (folder.path() / "prefs.sqlite").string(); }
  // Derived from kLinkShop whatever shop a test works with, so session(kNewLinkShop) carries this
  // same principal.
  std::string principal() const { return ShopPasswordAuthService::principalUid(kLinkShop, kLinkVersion); }

  ShopPasswordSteps steps() {
    ShopPasswordSteps s;
    // The callbacks keep a pointer to this world and read its fields when they are called, so a
    // LinkWorld must stay where it was built. The tests create it as a local and pass it by
    // reference.
    s.currentUid = [this] { return uid; };
    s.call = [this](const std::string& function, CloudMap request) {
      ++calls[function];
      lastStoreId = request.at("storeId").asString();
      if (function == "getShopPasswordMode") {
        return Future<CloudMap>::value(CloudMap{{"storeId", lastStoreId}, {"cloudPasswordEnabled", enrolled}});
      }
      // Every function other than getShopPasswordMode gets the session reply as it stands at the
      // time of the call.
      return Future<CloudMap>::value(sessionReply);
    };
    return s;
  }

  // The names differ from those in linkForm, so an account created from a session shows where its
  // names came from. Two-factor is on here but off in the reply that open() prepares.
  ShopPasswordSession session(std::string code = kLinkShop) const {
    return {.storeId = std::move(code),
            .principalUid = principal(),
            .credentialVersion = kLinkVersion,
            .totpEnabled = true,
            .shopName = "ร้านคลาวด์",
            .ownerName = "เจ้าของคลาวด์"};
  }

  // Both windows started, each with its own shop registered.
  void open() {
    // Each store is hydrated before it registers. The first shop is already stored when the second
    // window hydrates, so that window's registration has to keep it in the list.
    valueOf(store.hydrate());
    valueOf(store.registerShop(linkForm(kLinkShop)));
    valueOf(other.hydrate());
    valueOf(other.registerShop(linkForm(kOtherWindowShop)));
    sessionReply = {{"storeId", kLinkShop},
                    {"principalUid", principal()},
                    {"credentialVersion", kLinkVersion},
                    {"totpEnabled", false},
                    {"profile", CloudMap{{"shopName", "ร้านสมชาย"}, {"ownerName", "สมชาย"}}},
                    {"ownerStaff", CloudMap{{"id", "st_owner"}, {"name", "สมชาย"}}}};
  }
  // The account as a new start of the program reads it from the file.
  std::optional<ShopAuthAccount> stored(const std::string& code) {
    // A new connection and a new store know nothing of what the other two hold in memory, so only
    // what really reached the file is returned.
    SqlitePreferences reader(file());
    ShopAuthStore fresh(reader, shell.fence, shell.scope, protector, clock);
    valueOf(fresh.hydrate());
    return fresh.byStoreId(code);
  }
  std::string storedText() {
    // The other window may have written through its own connection, so the file is read again
    // first.
    prefs.reload();
    return prefs.getString(pref_keys::kShopAuth).value_or("");
  }
  template <class T>
  std::string outcome(Future<T> future) {
    // Work queued on the manual loop has to run before the future is examined. The tests rely on
    // the answer "no failure" for an operation that succeeded.
    loop.runUntilIdle();
    return failureOf(future);
  }
};

struct LinkOperation {
  const char* name;
  // kOwnerOnly is not listed, because the test that withdraws the right accepts it for every
  // operation.
  std::set<std::string> turnedMessages;  // what a turned check may answer
  const char* refusedMessage;            // the answer to a refused write
  std::function<Future<void>(LinkWorld&, AccountAuthorizer)> run;
};

std::vector<LinkOperation> linkOperations() {
  // The two link operations answer a lost right or a failed save with a link message, and the
  // three password operations with the rights message. The Google owner operation has its own
  // sign-in variants of these.
  const std::set<std::string> link{ShopAuthStore::kRecordChanged, ShopAuthStore::kLinkSaveFailed};
  const std::set<std::string> password{ShopAuthStore::kRecordChanged, ShopAuthStore::kRightsOrRecordChanged};
  return {
      {"linkSocial", link, ShopAuthStore::kLinkSaveFailed,
       [](LinkWorld& w, AccountAuthorizer a) {
         return w.store.linkSocial(std::nullopt, " Owner@Gmail.COM ", kLinkShop, std::move(a));
       }},
      {"unlinkLocalSocialShortcut", link, ShopAuthStore::kLinkSaveFailed,
       [](LinkWorld& w, AccountAuthorizer a) {
         return w.store.unlinkLocalSocialShortcut(std::move(a), "secret1", true, w.passwords, kLinkShop);
       }},
      {"rememberPasswordEnrollment", password, ShopAuthStore::kRightsOrRecordChanged,
       [](LinkWorld& w, AccountAuthorizer a) {
         const ShopPasswordEnrollment enrollment{kLinkShop, w.principal(), kLinkVersion, true};
         // The record is looked up when the operation starts, so it is the version the later
         // checks have to find still in place.
         return settledVoid(w.store.rememberPasswordEnrollment(std::move(a), w.store.byStoreId(kLinkShop), enrollment));
       }},
      {"rememberPasswordSession", password, ShopAuthStore::kRightsOrRecordChanged,
       [](LinkWorld& w, AccountAuthorizer a) {
         return settledVoid(w.store.rememberPasswordSession(std::move(a), w.session()));
       }},
      {"applyVerifiedPasswordSecurity", password, ShopAuthStore::kRightsOrRecordChanged,
       [](LinkWorld& w, AccountAuthorizer a) {
         // Dereferencing the lookup needs the shop that open() registered.
         return settledVoid(w.store.applyVerifiedPasswordSecurity(std::move(a), *w.store.byStoreId(kLinkShop),
                                                                  w.session(), " new pass ", true, kLinkTotpSecret));
       }},
      {"rememberVerifiedGoogleOwner",
       {ShopAuthStore::kRecordChangedSignIn, ShopAuthStore::kOwnerSaveFailed,
        ShopAuthStore::kRightsOrRecordChangedSignIn},
       ShopAuthStore::kRightsOrRecordChangedSignIn,
       [](LinkWorld& w, AccountAuthorizer a) {
         return settledVoid(w.store.rememberVerifiedGoogleOwner(
             std::move(a), {.storeId = kLinkShop, .uid = "google-owner", .googleEmail = "owner@gmail.com"}));
       }},
  };
}

// After a refusal: the account in memory as before, the file as memory
// describes it, the other window's account kept.
void expectRefusedCleanly(LinkWorld& w, const std::optional<ShopAuthAccount>& before) {
  EXPECT_EQ(w.store.byStoreId(kLinkShop), before);
  EXPECT_EQ(w.stored(kLinkShop), w.store.byStoreId(kLinkShop));
  EXPECT_EQ(w.stored(kOtherWindowShop), w.other.byStoreId(kOtherWindowShop));
}

// For each operation the first n checks answer yes and the following ones no. With n = 2, calls 0
// and 1 pass and the third is refused. Each round starts from a new world, so nothing carries over
// from the refusal before it.
TEST(ShopAuthLinksTest, AuthorisationTurningFalseAtAnyCheckChangesNothing) {
  for (const LinkOperation& op : linkOperations()) {
    SCOPED_TRACE(op.name);
    bool undidAWrite = false;
    for (int n = 0;; ++n) {
      // Bounds the sweep: an operation that kept failing however many checks passed would
      // otherwise loop for ever.
      ASSERT_LT(n, 40) << "never succeeded";
      LinkWorld w;
      w.open();
      const auto before = w.store.byStoreId(kLinkShop);
      // Taken after open(), so the writes of the two registrations are not counted as the
      // operation's.
      const int writes = w.prefs.textWrites;
      int calls = 0;
      const std::string failure = w.outcome(op.run(w, [&] { return calls++ < n; }));
      // The first n that covers all checks of the operation ends the sweep. The account must then
      // have changed, in memory and in the file alike.
      if (failure == "no failure") {
        EXPECT_NE(w.store.byStoreId(kLinkShop), before);
        EXPECT_EQ(w.stored(kLinkShop), w.store.byStoreId(kLinkShop));
        break;
      }
      SCOPED_TRACE(n);
      EXPECT_TRUE(failure == ShopAuthStore::kOwnerOnly || op.turnedMessages.contains(failure)) << failure;
      expectRefusedCleanly(w, before);
      // A refusal with more text writes than before means that the candidate had been written and
      // was taken back. At least one position has to show this, or the undo would go untested.
      undidAWrite = undidAWrite || w.prefs.textWrites > writes;
    }
    EXPECT_TRUE(undidAWrite) << "no turn came after the candidate was written";
  }
}

// At check number n, counted from zero, the record is replaced by one with the same roster while
// the right keeps holding. The contents stay equal, so comparing them cannot reveal the change;
// the operation has to notice the replacement itself.
TEST(ShopAuthLinksTest, ARecordReplacedByAnEqualCopyFailsTheRecordCheck) {
  for (const LinkOperation& op : linkOperations()) {
    SCOPED_TRACE(op.name);
    int refusals = 0;
    for (int n = 0;; ++n) {
      ASSERT_LT(n, 40) << "never succeeded";
      LinkWorld w;
      w.open();
      const auto before = w.store.byStoreId(kLinkShop);
      int calls = 0;
      const std::string failure = w.outcome(op.run(w, [&] {
        if (calls++ == n) w.store.replaceStaffRoster(before->staffRoster, kLinkShop);
        return true;
      }));
      // With calls = 3 and n = 3 the checks were numbered 0 to 2, so the replacement never took
      // place. The operation must then succeed, and the sweep ends.
      if (calls <= n) {
        EXPECT_EQ(failure, "no failure");
        break;
      }
      if (failure == "no failure") continue;  // replaced before the record was read
      SCOPED_TRACE(n);
      ++refusals;
      // kOwnerOnly is not accepted here, because the authorizer answers yes each time.
      EXPECT_TRUE(op.turnedMessages.contains(failure)) << failure;
      expectRefusedCleanly(w, before);
    }
    // Without this the test would also pass if every replacement went unnoticed and each round
    // took the continue above.
    EXPECT_GT(refusals, 0);
  }
}

TEST(ShopAuthLinksTest, ARefusedWriteFailsWithTheOperationsMessage) {
  for (const LinkOperation& op : linkOperations()) {
    SCOPED_TRACE(op.name);
    LinkWorld w;
    w.open();
    const auto before = w.store.byStoreId(kLinkShop);
    // Set only after open(), so both registrations are stored. With the right holding throughout,
    // the refused write is the one cause of failure.
    w.prefs.refuse = true;
    EXPECT_EQ(w.outcome(op.run(w, [] { return true; })), op.refusedMessage);
    expectRefusedCleanly(w, before);
  }
}

// The other window renames its own shop at check number n. The operation must still succeed, and
// its write must not bring back the old name of that other shop. The round's number in the name
// ties what is found in the file to this round.
TEST(ShopAuthLinksTest, AnotherWindowWritingMeanwhileKeepsItsAccount) {
  for (const LinkOperation& op : linkOperations()) {
    SCOPED_TRACE(op.name);
    for (int n = 0;; ++n) {
      ASSERT_LT(n, 40);
      LinkWorld w;
      w.open();
      const std::string name = "ร้านอีกหน้าต่าง " + std::to_string(n);
      int calls = 0;
      const std::string failure = w.outcome(op.run(w, [&] {
        if (calls++ == n) w.other.updateShopProfile(name, kOtherWindowShop, {});
        return true;
      }));
      SCOPED_TRACE(n);
      EXPECT_EQ(failure, "no failure");
      EXPECT_EQ(w.stored(kLinkShop), w.store.byStoreId(kLinkShop));
      // Comes before the name check, because in this last round the rename was never reached.
      if (calls <= n) break;
      EXPECT_EQ(w.stored(kOtherWindowShop)->shopName, name);
    }
  }
}

TEST(ShopAuthLinksTest, LinkSocialChangesOnlyTheGivenLink) {
  LinkWorld w;
  w.open();
  // The Apple link is set first, so that the Google changes below have something they could
  // disturb. No authorizer is passed, and linking goes ahead without one.
  valueOf(w.store.linkSocial("me@icloud.com", std::nullopt, kLinkShop));
  // The third argument chooses the link: true marks Google as unlinked, false Apple. The outcome
  // is ignored here because the next line stops the test if the flag was not set.
  w.outcome(w.store.unlinkLocalSocialShortcut({}, "secret1", true, w.passwords, kLinkShop));
  ASSERT_TRUE(w.store.byStoreId(kLinkShop)->googleLoginUnlinked);
  valueOf(w.store.linkSocial(std::nullopt, " Owner@Gmail.COM ", kLinkShop));
  const ShopAuthAccount account = *w.store.byStoreId(kLinkShop);
  // The address is stored trimmed and in lower case, and linking again clears the unlinked flag.
  EXPECT_EQ(account.googleEmail, "owner@gmail.com");
  EXPECT_FALSE(account.googleLoginUnlinked);
  EXPECT_EQ(account.appleEmail, "me@icloud.com");
  EXPECT_FALSE(account.appleLoginUnlinked);
  EXPECT_EQ(w.stored(kLinkShop), account);

  const int writes = w.prefs.textWrites;
  // An unknown shop is not an error for linkSocial: it finishes without failure, creates no
  // account and writes nothing. The demo shop, in contrast, is refused.
  EXPECT_EQ(w.outcome(w.store.linkSocial(std::nullopt, "x@gmail.com", kNewLinkShop)), "no failure");
  EXPECT_FALSE(w.store.byStoreId(kNewLinkShop));
  EXPECT_EQ(w.prefs.textWrites, writes);
  EXPECT_NE(w.outcome(w.store.linkSocial(std::nullopt, "x@gmail.com", std::string(DemoShop::kShopCode))), "no failure");
}

TEST(ShopAuthLinksTest, LinkSocialWhoseRightTurnsAfterTheWriteLeavesTheStoredListAsBefore) {
  LinkWorld w;
  w.open();
  const std::string before = w.storedText();
  const int writes = w.prefs.textWrites;
  // The right is tied to the write counter: it holds until the first text write and is gone at the
  // next check, wherever in the operation that check comes.
  EXPECT_EQ(w.outcome(w.store.linkSocial(std::nullopt, "owner@gmail.com", kLinkShop,
                                         [&] { return w.prefs.textWrites == writes; })),
            ShopAuthStore::kLinkSaveFailed);
  // Comparing the raw text covers the whole list, the other window's account and the order of the
  // entries included.
  EXPECT_EQ(w.storedText(), before);
  EXPECT_EQ(w.store.byStoreId(kLinkShop)->googleEmail, "");
}

TEST(ShopAuthLinksTest, UnlinkingALocalPasswordShopAsksTheServerExceptForThePartner) {
  LinkWorld w;
  // Not device-only: the account came from an older start, not a registration here.
  ShopAuthAccount older;
  older.storeId = older.phone = kNewLinkShop;
  older.passwordHash = ShopAuthStore::hashPassword("secret1");
  older.shopName = "ร้านเก่า";
  older.createdAt = w.clock.now();
  // Stored before open(), so both stores find this account when they hydrate. It goes in through
  // the other connection, hence the reload of the first one.
  w.otherPrefs.setString(std::string(pref_keys::kShopAuth), nlohmann::ordered_json::array({older.toJson()}).dump());
  w.prefs.reload();
  w.open();
  w.enrolled = true;
  // The password is right, yet the server says that the shop has a cloud password, so the local
  // one is not enough.
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "secret1", true, w.passwords, kNewLinkShop)),
            ShopAuthStore::kSignInAgainFirst);
  EXPECT_EQ(w.calls["getShopPasswordMode"], 1);
  // Once the server answers no, the local password decides, and a wrong one is rejected.
  w.enrolled = false;
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "wrong", true, w.passwords, kNewLinkShop)),
            ShopAuthStore::kShopPasswordRejected);

  w.enrolled = true;
  const std::string partner = buildSettings().partnerShopCode;
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, buildSettings().demoOwnerPin, false, w.passwords, partner)),
            "no failure");
  // Still two, one for each attempt on the other shop: the partner shop was unlinked without
  // asking the server, although enrolled is true again.
  EXPECT_EQ(w.calls["getShopPasswordMode"], 2);
  EXPECT_TRUE(w.store.byStoreId(partner)->appleLoginUnlinked);
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "x", true, w.passwords, "0819998888")),
            ShopAuthStore::kNoLocalAccount);
}

TEST(ShopAuthLinksTest, UnlinkingACloudPasswordShopNeedsTheConfirmedSessionNotThePassword) {
  LinkWorld w;
  w.open();
  // Created by a cloud sign-in, so not kept on this device only.
  valueOf(w.store.rememberPasswordSession([] { return true; }, w.session(kNewLinkShop)));
  // The reply has to name the shop being unlinked, as open() prepared it for kLinkShop.
  w.sessionReply["storeId"] = kNewLinkShop;
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "anything", true, w.passwords, kNewLinkShop)),
            ShopAuthStore::kSignInFirst)
      << "nobody signed in to the cloud";
  w.uid = w.principal();
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "anything", true, w.passwords, kNewLinkShop)),
            "no failure");
  // One call for two attempts: the first was refused before it reached the server, because nobody
  // was signed in. The password "anything" played no part in either.
  EXPECT_EQ(w.calls["verifyShopPasswordSession"], 1);
  EXPECT_TRUE(w.store.byStoreId(kNewLinkShop)->googleLoginUnlinked);
  EXPECT_EQ(w.stored(kNewLinkShop), w.store.byStoreId(kNewLinkShop));

  w.uid = "someone_else";
  EXPECT_EQ(w.outcome(w.store.unlinkLocalSocialShortcut({}, "anything", false, w.passwords, kNewLinkShop)),
            ShopAuthStore::kSignInFirst)
      << "another cloud user than the shop's principal";
}

TEST(ShopAuthLinksTest, PasswordMetadataCreatesChecksAndProtects) {
  LinkWorld w;
  w.open();
  const auto yes = [] { return true; };
  const ShopAuthAccount created = valueOf(w.store.rememberPasswordSession(yes, w.session(kNewLinkShop)));
  EXPECT_EQ(created.shopName, "ร้านคลาวด์");
  EXPECT_EQ(created.ownerName, "เจ้าของคลาวด์");
  EXPECT_EQ(created.branchName, "สำนักงานใหญ่");
  EXPECT_TRUE(created.cloudPasswordEnabled);
  EXPECT_TRUE(created.cloudPasswordTotpEnabled);
  // An account created from a cloud session has no local password.
  EXPECT_EQ(created.passwordHash, "");
  EXPECT_EQ(w.stored(kNewLinkShop), created);

  // An empty authorizer counts as no right here, whereas linkSocial and the unlinking accept one.
  EXPECT_EQ(w.outcome(w.store.rememberPasswordSession({}, w.session())), ShopAuthStore::kOwnerOnly);
  ShopPasswordSession partner = w.session(buildSettings().partnerShopCode);
  EXPECT_EQ(w.outcome(w.store.rememberPasswordSession(yes, partner)), ShopAuthStore::kInvalidShopProof);
  ShopPasswordSession noVersion = w.session();
  noVersion.credentialVersion = "";
  EXPECT_EQ(w.outcome(w.store.rememberPasswordSession(yes, noVersion)), ShopAuthStore::kInvalidShopProof);

  // Replaced by an equal copy after it was seen: refused, nothing written.
  const auto seen = w.store.byStoreId(kLinkShop);
  // The roster is the same, so `seen` still equals the stored account but is no longer the current
  // record.
  w.outcome(w.store.replaceStaffRoster(seen->staffRoster, kLinkShop));
  const int writes = w.prefs.textWrites;
  const ShopPasswordEnrollment enrollment{kLinkShop, w.principal(), kLinkVersion, false};
  EXPECT_EQ(w.outcome(w.store.rememberPasswordEnrollment(yes, seen, enrollment)), ShopAuthStore::kRecordChanged);
  EXPECT_EQ(w.prefs.textWrites, writes);

  const ShopAuthAccount changed = valueOf(w.store.applyVerifiedPasswordSecurity(
      yes, *w.store.byStoreId(kLinkShop), w.session(), " new pass ", true, kLinkTotpSecret));
  // The new password keeps its outer spaces: it is verified with them.
  EXPECT_TRUE(ShopAuthStore::verifySecret(" new pass ", changed.passwordHash));
  EXPECT_EQ(changed.totpSecret, kLinkTotpSecret);
  EXPECT_EQ(w.stored(kLinkShop), changed);
  // The stored account equals the changed one only after reading; the raw text must not contain
  // the secret itself.
  EXPECT_EQ(w.storedText().find(kLinkTotpSecret), std::string::npos) << "the secret is stored protected";
}

TEST(ShopAuthLinksTest, VerifiedGoogleOwnerKeepsItsUidAndTreatsAFailingCheckAsNo) {
  LinkWorld w;
  w.open();
  const auto yes = [] { return true; };
  const VerifiedShopRecoveryProof proof{.storeId = kNewLinkShop, .uid = "g1", .googleEmail = "owner@gmail.com"};
  const ShopAuthAccount created = valueOf(w.store.rememberVerifiedGoogleOwner(yes, proof));
  // The proof carries no names, so the shop name is built from the code, the owner gets a general
  // name, and the Google address becomes the account's email.
  EXPECT_EQ(created.shopName, std::string("ร้าน ") + kNewLinkShop);
  EXPECT_EQ(created.ownerName, "เจ้าของร้าน");
  EXPECT_EQ(created.email, "owner@gmail.com");
  EXPECT_EQ(created.googleRecoveryUid, "g1");
  EXPECT_EQ(w.stored(kNewLinkShop), created);

  const int writes = w.prefs.textWrites;
  VerifiedShopRecoveryProof another = proof;
  another.uid = "g2";
  // The uid identifies the owner, not the address: the same address with "g2" is refused once "g1"
  // is recorded, and nothing is written.
  EXPECT_EQ(w.outcome(w.store.rememberVerifiedGoogleOwner(yes, another)), ShopAuthStore::kGoogleOwnerChanged);
  EXPECT_EQ(w.prefs.textWrites, writes);
  // An exception from the authorizer is turned into a refusal, so "gone" does not reach the
  // caller.
  EXPECT_EQ(w.outcome(w.store.rememberVerifiedGoogleOwner([]() -> bool { throw std::runtime_error("gone"); }, proof)),
            ShopAuthStore::kOwnerOnly);
  EXPECT_EQ(w.outcome(w.store.rememberVerifiedGoogleOwner({}, proof)), ShopAuthStore::kOwnerOnly);
}

}  // namespace
}  // namespace tamberlo
