/*
 * Checks how shop and administrator sessions are saved to the preferences and when a saved one may
 * come back. A plain shop session returns on its own, while one bound to a cloud owner needs that
 * owner signed in, and one bound to a cloud password also needs the server to confirm its
 * credential version. The fixture joins a real SessionPersistence to an embedded cloud, a device
 * and a manual loop. Tests write an entry, set the sign-in state, load, and look at the result,
 * the stored entry and at times the log.
 */
#include "services/auth/session_persistence.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kShop = "0891112222";
// Has the form of a UUID. The tests use "v1" and "not-a-version" as versions that are not
// accepted.
constexpr const char* kVersion = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kKey(pref_keys::kShopSession);

// The cloud authentication of a client whose sign-in state never arrives.
class SilentAuth : public CloudAuth {
 public:
  explicit SilentAuth(CloudAuth& inner) : inner_(inner) {}
  CloudUser currentUser() const override { return inner_.currentUser(); }
  // Drops the callback, so code that waits for the first sign-in event waits until its own time
  // limit. The other calls are passed on, so currentUser still names the signed-in user.
  Subscription onStateChanged(std::function<void(const WatchEvent<CloudUser>&)>) override { return {}; }
  Future<IdTokenResult> idToken(bool force) override { return inner_.idToken(force); }
  Future<CloudUser> signInWithCustomToken(const std::string& t) override { return inner_.signInWithCustomToken(t); }
  Future<void> signOut() override { return inner_.signOut(); }
  Future<CloudUser> signInWithProvider(const AuthProvider& p) override { return inner_.signInWithProvider(p); }
  Future<CloudUser> signInWithCredential(const OAuthCredential& c) override { return inner_.signInWithCredential(c); }
  Future<void> reauthenticateWithProvider(const AuthProvider& p) override {
    return inner_.reauthenticateWithProvider(p);
  }
  Future<void> deleteCurrentUser() override { return inner_.deleteCurrentUser(); }

 private:
  CloudAuth& inner_;
};

StoreSession shopSession(std::string storeId = kShop) {
  return {.storeId = std::move(storeId),
          .storeName = "ร้านสมชาย",
          .staffId = "st_owner",
          .staffName = "สมชาย",
          .isAdmin = true,
          .staffRole = StaffRole::owner};
}

class SessionPersistenceTest : public ::testing::Test {
 protected:
  // Builds a new object and destroys the one from an earlier call, so a reference kept from that
  // call must no longer be used. cloudReady_ is read each time the cloud is initialised, so a test
  // can change it afterwards.
  SessionPersistence& sessions(bool silentAuth = false) {
    CloudAuth& auth = silentAuth ? static_cast<CloudAuth&>(silent_) : client_.auth();
    persistence_ = std::make_unique<SessionPersistence>(SessionPersistenceContext{
        .preferences = device_.preferences,
        .fence = device_.fence,
        .deviceScope = deviceScope_,
        .scheduler = loop_,
        .clock = device_.clock,
        .logger = logger_,
        .initializeCloud = [this] { return Future<bool>::value(cloudReady_); },
        .auth = auth,
        .shopPassword = shopPassword_,
    });
    return *persistence_;
  }
  // The operation has already started when its future arrives here. Running the loop until it is
  // idle lets it finish, so the caller can read the result at once.
  template <class T>
  Future<T> settled(Future<T> f) {
    loop_.runUntilIdle();
    return f;
  }
  // Signs in through the same client that sessions() uses by default, with a token minted by the
  // embedded cloud for that uid.
  void signInAs(const std::string& uid) {
    settled(client_.auth().signInWithCustomToken(cloud_.users().mintCustomToken(uid)));
  }
  void store(Json entry) { device_.preferences.setString(kKey, entry.dump()); }
  // Builds the entry that a verified save would leave: the session's fields plus the owner and, if
  // given, the credential version. The write id is the fixed text w1, so a test can see whether a
  // later save replaced it.
  Json bound(const std::string& uid, std::optional<std::string> version = std::nullopt) {
    Json entry = shopSession().toJson();
    entry["verifiedFirebaseOwnerUid"] = uid;
    if (version) entry["serverCredentialVersion"] = *version;
    entry["verifiedSessionWriteId"] = "w1";
    return entry;
  }
  // A missing entry is read as JSON null, so a comparison with it fails in the normal way instead
  // of throwing while parsing.
  Json stored() const { return Json::parse(device_.preferences.getString(kKey).value_or("null")); }
  // The server confirms the cloud shop password session of kShop.
  void serveVerification(const std::string& principal, std::string version = kVersion) {
    // Answers for kShop whatever the request holds. The principal and the version are what a test
    // varies to make the answer agree or disagree with the stored entry.
    cloud_.callables().add("verifyShopPasswordSession", [principal, version](const CloudMap&, const CallableCaller&) {
      return Future<CloudMap>::value(CloudMap{{"storeId", kShop},
                                              {"principalUid", principal},
                                              {"credentialVersion", version},
                                              {"totpEnabled", false},
                                              {"profile", CloudMap{{"shopName", "ร้านสมชาย"}, {"ownerName", "สมชาย"}}},
                                              {"ownerStaff", CloudMap{{"id", "st_owner"}, {"name", "สมชาย"}}}});
    });
  }

  ManualScheduler loop_;
  auth_test::Device device_;
  DeviceSettingsScope deviceScope_;
  MemoryLogger logger_;
  bool cloudReady_ = true;
  EmbeddedCloudStore cloud_{loop_};
  EmbeddedCloudClient client_{cloud_};
  SilentAuth silent_{client_.auth()};
  ShopPasswordAuthService shopPassword_{ShopPasswordAuthService::cloudSteps(client_.auth(), client_.functions()),
                                        device_.scope, loop_};
  // Declared last and so destroyed first, because it holds references to the loop, device, logger
  // and authentication objects above.
  std::unique_ptr<SessionPersistence> persistence_;
};

TEST_F(SessionPersistenceTest, PlainSessionIsStoredRestoredAndCleared) {
  SessionPersistence& s = sessions();
  settled(s.saveShop(shopSession()));
  EXPECT_EQ(stored(), shopSession().toJson());
  EXPECT_EQ(deviceScope_.currentShop(), kShop);

  // Blanks the current shop first, so the check after loading shows that loadShop sets it and that
  // it is not left over from the save.
  deviceScope_.setCurrentShop("");
  const auto restored = settled(s.loadShop());
  ASSERT_TRUE(restored.get());
  EXPECT_EQ(*restored.get(), shopSession());
  EXPECT_EQ(deviceScope_.currentShop(), kShop);

  settled(s.clearShop());
  EXPECT_FALSE(device_.preferences.getString(kKey));
  EXPECT_FALSE(settled(s.loadShop()).get());
}

TEST_F(SessionPersistenceTest, SavingKeepsTheBindingOfTheSameShopOnly) {
  SessionPersistence& s = sessions();
  store(bound("shop_abc", kVersion));
  // The shop is the same, so its owner and version are carried over to the new entry, while the
  // write id is made afresh.
  settled(s.saveShop(shopSession().copyWith({.staffName = "สมชาย ใจดี"})));
  EXPECT_EQ(stored()["staffName"], "สมชาย ใจดี");
  EXPECT_EQ(stored()["verifiedFirebaseOwnerUid"], "shop_abc");
  EXPECT_EQ(stored()["serverCredentialVersion"], kVersion);
  EXPECT_NE(stored()["verifiedSessionWriteId"], "w1");

  // For another shop the entry equals the plain session exactly, so no field of the old binding
  // remains.
  settled(s.saveShop(shopSession("0655554444")));
  EXPECT_EQ(stored(), shopSession("0655554444").toJson());

  // A damaged binding of the same shop is left as it is.
  const Json damaged = bound("shop_abc", "not-a-version");
  store(damaged);
  // The session fields are equal on both sides, so an unchanged entry shows that the binding was
  // neither dropped nor given a new write id.
  settled(s.saveShop(shopSession()));
  EXPECT_EQ(stored(), damaged);
}

// The same stored entry is tried under four conditions: nobody signed in, the wrong user, the
// right user without a cloud client, and the right user with one. Refusals leave the entry in
// place, which is why the last load succeeds without storing it again.
TEST_F(SessionPersistenceTest, BoundSessionComesBackOnlyForItsSignedInOwner) {
  SessionPersistence& s = sessions();
  store(bound("google-owner"));
  EXPECT_FALSE(settled(s.loadShop()).get()) << "nobody signed in";
  EXPECT_EQ(stored(), bound("google-owner")) << "a refused entry stays";

  signInAs("someone-else");
  EXPECT_FALSE(settled(s.loadShop()).get());

  signInAs("google-owner");
  cloudReady_ = false;
  EXPECT_FALSE(settled(s.loadShop()).get()) << "no cloud client";
  cloudReady_ = true;
  const auto restored = settled(s.loadShop());
  ASSERT_TRUE(restored.get());
  EXPECT_EQ(restored.get()->storeId, kShop);
}

TEST_F(SessionPersistenceTest, BoundSessionWhoseSignInStateNeverArrivesIsRefusedAfterFiveSeconds) {
  // The right owner is signed in, so the missing state event is the one thing that stands in the
  // way.
  signInAs("google-owner");
  SessionPersistence& s = sessions(true);
  store(bound("google-owner"));
  // Not passed through settled, because the test has to look at the future while it is still
  // waiting.
  const auto restored = s.loadShop();
  // At 4999 ms the load is still open and one more millisecond ends it, so the limit is 5000 ms.
  // It ends with an empty result and a log line, not with a failed future.
  loop_.advance(std::chrono::milliseconds(4999));
  EXPECT_FALSE(restored.isDone());
  loop_.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(restored.isDone());
  EXPECT_FALSE(restored.get());
  EXPECT_TRUE(logger_.contains("shop session load failed: "));
}

TEST_F(SessionPersistenceTest, CloudPasswordSessionIsConfirmedByTheServer) {
  SessionPersistence& s = sessions();
  // The principal is derived from the shop and the version, and the same user stays signed in for
  // the whole test. Each refusal below therefore comes from the stored entry or from the server's
  // answer.
  const std::string principal = ShopPasswordAuthService::principalUid(kShop, kVersion);
  signInAs(principal);
  store(bound(principal));
  EXPECT_FALSE(settled(s.loadShop()).get()) << "a password principal needs its credential version";

  store(bound(principal, kVersion));
  EXPECT_FALSE(settled(s.loadShop()).get()) << "no server answer on this device";

  // The principal still matches here and the version alone differs, which is enough to refuse the
  // session.
  serveVerification(principal, "11111111-2222-4333-8444-555555555555");
  EXPECT_FALSE(settled(s.loadShop()).get()) << "the server has a newer credential";

  serveVerification(principal);
  const auto restored = settled(s.loadShop());
  ASSERT_TRUE(restored.get());
  EXPECT_EQ(restored.get()->storeId, kShop);
}

TEST_F(SessionPersistenceTest, EntriesThatAreNeverRestored) {
  SessionPersistence& s = sessions();
  // With this owner signed in, the bound demo entry below cannot fail for want of the right user;
  // it fails because of its shop.
  signInAs("google-owner");
  Json versionOnly = shopSession().toJson();
  versionOnly["serverCredentialVersion"] = kVersion;
  Json blankOwner = bound("  ");
  Json demoBound = bound("google-owner");
  demoBound["storeId"] = DemoShop::kShopCode;
  // In order: a version without an owner, an owner of two spaces, a demo shop with a binding, a
  // blank shop id, and an array where an object is expected.
  const Json cases[] = {versionOnly, blankOwner, demoBound, Json{{"storeId", " "}}, Json::array()};
  for (const Json& entry : cases) {
    store(entry);
    EXPECT_FALSE(settled(s.loadShop()).get()) << entry.dump();
  }
  // Written directly because store takes parsed JSON and could not hold a broken text. The failure
  // is logged and gives an empty result.
  device_.preferences.setString(kKey, "{not json");
  EXPECT_FALSE(settled(s.loadShop()).get());
  EXPECT_TRUE(logger_.contains("shop session load failed: "));
}

TEST_F(SessionPersistenceTest, YesterdaysDemoSessionMovesToToday) {
  SessionPersistence& s = sessions();
  const DateTime yesterday = device_.clock.now().subtract(std::chrono::hours(24));
  const std::string oldId = DemoShop::newTrialStoreId(yesterday);
  StoreSession demo = shopSession(oldId);
  store(demo.toJson());
  const auto restored = settled(s.loadShop());
  ASSERT_TRUE(restored.get());
  const std::string today = DemoShop::dailyStoreId(device_.clock.now());
  // The first 18 characters are the ten-digit demo code and the eight-digit day. They change to
  // today's, and the rest of the id is compared with the old one from position 18 on.
  EXPECT_TRUE(restored.get()->storeId.starts_with(today));
  EXPECT_EQ(restored.get()->storeId.substr(18), oldId.substr(18)) << "the device digits stay";
  EXPECT_EQ(restored.get()->storeName, "ร้านเดโม่ TAMBERLO");
  // The moved id must be in the stored entry and in the device scope as well as in the returned
  // session, or the three would name different shops.
  EXPECT_EQ(stored()["storeId"], restored.get()->storeId);
  EXPECT_EQ(deviceScope_.currentShop(), restored.get()->storeId);
}

TEST_F(SessionPersistenceTest, VerifiedSave) {
  SessionPersistence& s = sessions();
  const auto always = [] { return true; };
  // Three refusals before anything is written: the demo shop, a version in the wrong form, and a
  // blank owner. The callback says yes each time, so it is not the cause.
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(DemoShop::kShopCode.data()), always, "uid")).get());
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(), always, "uid", std::string("v1"))).get());
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(), always, " ")).get());
  EXPECT_FALSE(device_.preferences.getString(kKey));

  ASSERT_TRUE(settled(s.saveVerifiedShop(shopSession(), always, "shop_abc", std::string(kVersion))).get());
  const Json first = stored();
  EXPECT_EQ(first["verifiedFirebaseOwnerUid"], "shop_abc");
  EXPECT_EQ(first["serverCredentialVersion"], kVersion);
  // 36 characters is the length of a UUID written with its hyphens.
  EXPECT_EQ(first["verifiedSessionWriteId"].get<std::string>().size(), 36u);

  // The owner leaves while the entry is written: the earlier one comes back.
  const auto leavesOnWrite = [this] {
    return !stored().contains("verifiedFirebaseOwnerUid") || stored()["verifiedFirebaseOwnerUid"] != "google-owner";
  };
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(), leavesOnWrite, "google-owner")).get());
  // The whole earlier entry is back, with its own owner, version and write id.
  EXPECT_EQ(stored(), first);

  device_.preferences.failWrites(true);
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(), always, "google-owner")).get());
  EXPECT_EQ(stored(), first);
  // A callback that throws counts as a refusal: the save answers false and the exception does not
  // reach the caller.
  const auto throwing = []() -> bool { throw std::runtime_error("gone"); };
  device_.preferences.failWrites(false);
  EXPECT_FALSE(settled(s.saveVerifiedShop(shopSession(), throwing, "google-owner")).get());
}

// The administrator's session has its own key and comes back here with nobody signed in to the
// cloud. A missing entry and an adminId of two spaces both give no session.
TEST_F(SessionPersistenceTest, AdministratorSession) {
  SessionPersistence& s = sessions();
  const std::string key(pref_keys::kSuperAdminSession);
  EXPECT_FALSE(settled(s.loadSuperAdmin()).get());
  device_.preferences.setString(key, R"({"adminId":"  ","displayName":"x"})");
  EXPECT_FALSE(settled(s.loadSuperAdmin()).get());
  device_.preferences.setString(key, R"({"adminId":"a1","displayName":"ผู้ดูแล","signedInAt":"2026-03-01T00:00:00Z"})");
  const auto admin = settled(s.loadSuperAdmin()).get();
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->displayName, "ผู้ดูแล");
}

}  // namespace
}  // namespace tamberlo
