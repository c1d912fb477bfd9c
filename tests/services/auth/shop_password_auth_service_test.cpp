/*
 * Drives the shop password service through sign-in, enrolment, security updates and legacy login,
 * with in-memory cloud objects and a manual scheduler instead of a network. PasswordServer
 * registers handlers in the cloud store, and the service reaches them through the client's
 * functions. A sign-in goes from the server's reply to a custom token, then to a second reply that
 * must confirm the session. Work moves when the shared loop is run, so a test can change state
 * between starting a call and settling it. Tests read the error code from the future and then
 * check which user is left signed in.
 */
#include "services/auth/shop_password_auth_service.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo {
namespace {

using auth_test::failureOf;
using Error = ShopPasswordAuthException;

constexpr const char* kPasswordShop = "0891112222";
constexpr const char* kPasswordVersion = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Turns a settled future into text, so one comparison covers success and failure. An exception of
// an unrelated type is not caught and fails the test by itself.
std::string codeOf(const Future<ShopPasswordSession>& f) {
  try {
    f.get();
  } catch (const ShopPasswordAuthException& e) {
    return e.code();
  }
  return "no failure";
}

// The server side of the shop password, as a test plays it.
class PasswordServer {
 public:
  explicit PasswordServer(EmbeddedCloudStore& store) : store_(store) {}

  std::string principal() const { return ShopPasswordAuthService::principalUid(kPasswordShop, kPasswordVersion); }

  // Builds a fresh map on each call, so a change made for one reply can't leak into the next. Both
  // handlers start from it, so sign-in and verification agree unless a test alters one of them. It
  // has no loginMode, which leaves the service to choose its default.
  CloudMap sessionReply() const {
    return {{"storeId", kPasswordShop},
            {"principalUid", principal()},
            {"credentialVersion", kPasswordVersion},
            {"totpEnabled", false},
            {"profile", CloudMap{{"shopName", "ร้านสมชาย"}, {"ownerName", "สมชาย"}}},
            {"ownerStaff", CloudMap{{"id", "st_owner"}, {"name", "สมชาย"}}}};
  }

  // signInShopPassword answers `signIn` (the custom token added unless the
  // change removes it); verifyShopPasswordSession answers `verify`.
  void serve(std::function<void(CloudMap&)> signIn = {}, std::function<void(CloudMap&)> verify = {}) {
    // The handler keeps a pointer to this object and reads tokenUid when called, not when
    // registered. Tests call serve again under the same names and rely on the latest handler
    // answering.
    store_.callables().add("signInShopPassword", [this, signIn](const CloudMap&, const CallableCaller&) {
      ++signInCalls;
      CloudMap reply = sessionReply();
      // The token goes in before the test's change runs, so a change can erase it or replace the
      // whole reply without it.
      reply["customToken"] = store_.users().mintCustomToken(tokenUid.empty() ? principal() : tokenUid);
      if (signIn) signIn(reply);
      return Future<CloudMap>::value(reply);
    });
    store_.callables().add("verifyShopPasswordSession", [this, verify](const CloudMap&, const CallableCaller&) {
      CloudMap reply = sessionReply();
      if (verify) verify(reply);
      return Future<CloudMap>::value(reply);
    });
  }

  int signInCalls = 0;
  std::string tokenUid;  // whom the token signs in; the principal when empty

 private:
  EmbeddedCloudStore& store_;
};

// Members are declared in dependency order: the cloud takes the loop, the client takes the cloud,
// and the service takes the client's parts, the device scope and the loop. Reordering them would
// hand an unbuilt object to a constructor.
class ShopPasswordAuthServiceTest : public ::testing::Test {
 protected:
  // Gives back the future rather than its value, so the caller can inspect a failure. The call
  // passed as argument has already started when the loop runs.
  template <class T>
  Future<T> settled(Future<T> f) {
    loop_.runUntilIdle();
    return f;
  }
  std::string uid() const { return service_.currentUid(); }

  // Signs in through the client directly, going round the service, to set up a user whom the
  // service did not bring in. The outcome isn't checked here.
  void signInAs(const std::string& userId, CloudMap claims = {}) {
    const std::string token = cloud_.users().mintCustomToken(userId, std::move(claims));
    settled(client_.auth().signInWithCustomToken(token));
  }

  ManualScheduler loop_;
  auth_test::Device device_;
  EmbeddedCloudStore cloud_{loop_};
  EmbeddedCloudClient client_{cloud_};
  PasswordServer server_{cloud_};
  ShopPasswordAuthService service_{ShopPasswordAuthService::cloudSteps(client_.auth(), client_.functions()),
                                   device_.scope, loop_};
};

// No handler is registered in this test, so the calls fail at the cloud and must surface as the
// service's own rejected code.
TEST_F(ShopPasswordAuthServiceTest, WithoutServerFunctionsEveryCallIsRejected) {
  EXPECT_EQ(codeOf(settled(service_.signIn(nullptr, "password1", kPasswordShop))), Error::kRejected);
  const auto enrolled = settled(service_.isEnrolled(kPasswordShop));
  EXPECT_EQ(failureOf(enrolled), "ShopPasswordAuthException(rejected)");
  EXPECT_EQ(uid(), "");
}

TEST_F(ShopPasswordAuthServiceTest, SignInBecomesTheVerifiedPrincipal) {
  server_.serve();
  const auto session = settled(service_.signIn(nullptr, "password1", kPasswordShop));
  // Stops the test here on failure, because the later get() calls would throw.
  ASSERT_EQ(failureOf(session), "no failure");
  EXPECT_EQ(session.get().principalUid, server_.principal());
  EXPECT_EQ(session.get().loginMode, ShopPasswordLoginMode::passwordPin) << "a reply without a mode";
  EXPECT_EQ(session.get().ownerStaffName, "สมชาย");
  EXPECT_EQ(uid(), server_.principal());
  EXPECT_TRUE(server_.principal().starts_with("shop_"));
  // The length is 58: five characters for the shop_ prefix, then parts of 20, 1 and 32.
  EXPECT_EQ(server_.principal().size(), 5u + 20u + 1u + 32u);
}

// Each row spoils a reply in one respect. The service must answer kInvalidResponse and leave
// nobody signed in, whatever the fault.
TEST_F(ShopPasswordAuthServiceTest, RepliesOfTheWrongShape) {
  struct Case {
    const char* label;
    std::function<void(CloudMap&)> change;
  };
  const Case cases[] = {
      {"trailing space in shopName",
       [](CloudMap& r) {
         // The whole profile is replaced, but ownerName stays valid, so the space at the end of
         // shopName is the one fault.
         r["profile"] = CloudMap{{"shopName", "ร้าน "}, {"ownerName", "สมชาย"}};
       }},
      {"principalUid too long", [](CloudMap& r) { r["principalUid"] = std::string(4097, 'a'); }},
      {"loginMode null", [](CloudMap& r) { r["loginMode"] = nullptr; }},
      {"loginMode unknown", [](CloudMap& r) { r["loginMode"] = "pin"; }},
      {"another shop", [](CloudMap& r) { r["storeId"] = "0655554444"; }},
      {"totpEnabled as text", [](CloudMap& r) { r["totpEnabled"] = "false"; }},
      {"no custom token", [](CloudMap& r) { r.erase("customToken"); }},
      {"factors with a fourth key",
       [](CloudMap& r) {
         // A request for factors is accepted with three keys, as in the next test. This one is
         // complete but for the extra hint, so the key count alone must sink it.
         r = {{"status", "additional_factors_required"},
              {"storeId", kPasswordShop},
              {"requiredFactors", CloudArray{"totp"}},
              {"hint", "x"}};
       }},
      {"factors in the wrong order",
       [](CloudMap& r) {
         // The accepted order is owner_pin before totp. The same two names reversed are refused,
         // so the list is not treated as a set.
         r = {{"status", "additional_factors_required"},
              {"storeId", kPasswordShop},
              {"requiredFactors", CloudArray{"totp", "owner_pin"}}};
       }},
  };
  for (const Case& c : cases) {
    // Only the sign-in reply is changed. Verification would still succeed, so the error has to
    // come from the first reply.
    server_.serve(c.change);
    EXPECT_EQ(codeOf(settled(service_.signIn(nullptr, "password1", kPasswordShop))), Error::kInvalidResponse)
        << c.label;
    EXPECT_EQ(uid(), "") << c.label;
  }
}

TEST_F(ShopPasswordAuthServiceTest, ServerAsksForMoreFactors) {
  server_.serve([](CloudMap& r) {
    r = {{"status", "additional_factors_required"},
         {"storeId", kPasswordShop},
         {"requiredFactors", CloudArray{"owner_pin", "totp"}}};
  });
  const auto attempt = settled(service_.signIn(nullptr, "password1", kPasswordShop));
  // Caught by hand instead of through codeOf, because the two flags belong to this exception type
  // and a code alone would not show them.
  try {
    attempt.get();
    FAIL() << "factors were asked for";
  } catch (const ShopPasswordFactorsRequired& e) {
    EXPECT_EQ(e.code(), Error::kAdditionalFactorsRequired);
    EXPECT_TRUE(e.ownerPinRequired());
    EXPECT_TRUE(e.totpRequired());
  }
}

// Covers two ways a good sign-in reply can still fail: the token brings in another user, or the
// second reply disagrees with the first.
TEST_F(ShopPasswordAuthServiceTest, ATokenForSomeoneElseOrAnUnconfirmedSessionLeavesNoPrincipal) {
  server_.tokenUid = "shop_intruder";
  server_.serve();
  EXPECT_EQ(codeOf(settled(service_.signIn(nullptr, "password1", kPasswordShop))), Error::kRejected);
  EXPECT_NE(uid(), server_.principal());

  // Clears whatever user the first half left, so the empty uid checked at the end can be put down
  // to the second attempt.
  settled(client_.auth().signOut());
  server_.tokenUid.clear();
  // Sign-in says totpEnabled is false and verification says true. That single difference is enough
  // to reject the session.
  server_.serve({}, [](CloudMap& r) { r["totpEnabled"] = true; });
  EXPECT_EQ(codeOf(settled(service_.signIn(nullptr, "password1", kPasswordShop))), Error::kRejected);
  EXPECT_EQ(uid(), "") << "the principal the server did not confirm is signed out";
}

TEST_F(ShopPasswordAuthServiceTest, ANewerSignInSupersedesTheOlder) {
  server_.serve();
  // Both attempts start before the loop runs, so the second is made while the first is still
  // pending.
  const auto first = service_.signIn(nullptr, "password1", kPasswordShop);
  const auto second = service_.signIn(nullptr, "password1", kPasswordShop);
  loop_.runUntilIdle();
  EXPECT_EQ(codeOf(first), Error::kSuperseded);
  EXPECT_EQ(codeOf(second), "no failure");
  // The older request still reached the server; being superseded affects its result, not the
  // sending.
  EXPECT_EQ(server_.signInCalls, 2);
}

TEST_F(ShopPasswordAuthServiceTest, OwnerWhoLeavesMidwayIsActorChanged) {
  server_.serve();
  bool stillHere = true;
  const auto attempt = service_.signIn([&] { return stillHere; }, "password1", kPasswordShop);
  // The test is captured by reference and flipped before the loop runs. The service therefore has
  // to ask it again after the attempt has started, not just on entry.
  stillHere = false;
  EXPECT_EQ(codeOf(settled(attempt)), Error::kActorChanged);
  EXPECT_EQ(uid(), "");
}

TEST_F(ShopPasswordAuthServiceTest, ShopCodeTestAndRequestsThatNeverLeave) {
  int modeCalls = 0;
  // Counts the requests that arrive. Three enrolment questions follow but the count must end at 1,
  // so the refused code and the shop installed on this device are both answered without the
  // server.
  cloud_.callables().add("getShopPasswordMode", [&](const CloudMap&, const CallableCaller&) {
    ++modeCalls;
    return Future<CloudMap>::value(CloudMap{{"storeId", kPasswordShop}, {"cloudPasswordEnabled", true}});
  });
  EXPECT_TRUE(settled(service_.isEnrolled(kPasswordShop)).get());
  EXPECT_EQ(failureOf(settled(service_.isEnrolled("0812345678"))), "ShopPasswordAuthException(invalid_response)");
  // Once the device scope holds this shop as a new account, enrolment is answered with false
  // locally.
  settled(device_.scope.installForNewAccount("0655554444"));
  EXPECT_FALSE(settled(service_.isEnrolled("0655554444")).get());
  EXPECT_EQ(modeCalls, 1);

  // A user is signed in first, so that the update is not turned down merely for lack of one.
  signInAs("owner-uid");
  const auto weak =
      settled(service_.updateSecurity(nullptr, "old", "1234", kPasswordShop, std::nullopt,
                                      {.newPassword = "1234567", .loginMode = ShopPasswordLoginMode::password}));
  EXPECT_EQ(codeOf(weak), Error::kInvalidResponse);
}

// The server may have applied the change although the call failed. The specific reason in the
// exception's details must win over the general aborted code, so a caller can tell this from a
// plain refusal.
TEST_F(ShopPasswordAuthServiceTest, SecurityUpdateThatMayHaveCompleted) {
  signInAs("owner-uid");
  cloud_.callables().add("updateShopPasswordSecurity", [](const CloudMap&, const CallableCaller&) {
    return Future<CloudMap>::failed(CloudException(
        cloud_code::kAborted, "late", CloudValue(CloudMap{{"reason", "security_update_may_have_completed"}})));
  });
  EXPECT_EQ(codeOf(settled(service_.updateSecurity(nullptr, "old", "1234", kPasswordShop, std::nullopt))),
            Error::kSecurityUpdateMayHaveCompleted);
}

TEST_F(ShopPasswordAuthServiceTest, LegacyLoginPreparation) {
  const std::string otherShop = "0655554444";
  // The claims name the same shop and version that the uid is built from, so the user is a
  // consistent principal of the other shop.
  const CloudMap otherClaims{{"shopPasswordStoreId", otherShop}, {"shopPasswordVersion", kPasswordVersion}};
  signInAs(ShopPasswordAuthService::principalUid(otherShop, kPasswordVersion), otherClaims);
  EXPECT_EQ(failureOf(settled(service_.prepareLegacyLogin(nullptr, otherShop))),
            "ShopPasswordAuthException(protected_required)");
  // Relies on the principal still being signed in after the refusal above. Asked about a different
  // shop, the service signs that principal out and returns true.
  const auto cleared = settled(service_.prepareLegacyLogin(nullptr, kPasswordShop));
  EXPECT_EQ(failureOf(cleared), "no failure");
  EXPECT_TRUE(cleared.get());
  EXPECT_EQ(uid(), "");

  // A user from another provider is no shop principal, so preparation returns false and leaves the
  // sign-in alone.
  cloud_.users().put({.uid = "google-owner", .providerIds = {"google.com"}});
  signInAs("google-owner");
  EXPECT_FALSE(settled(service_.prepareLegacyLogin(nullptr, kPasswordShop)).get());
  EXPECT_EQ(uid(), "google-owner");
  EXPECT_EQ(failureOf(settled(service_.prepareLegacyLogin(nullptr, "0812345678"))),
            "ShopPasswordAuthException(invalid_response)");
}

}  // namespace
}  // namespace tamberlo
