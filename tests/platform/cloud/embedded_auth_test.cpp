/*
 * Exercises sign-in for a till over an in-memory store on virtual time. A custom token minted by
 * the store's user directory signs the till in, after which its auth object answers with the
 * current user and an ID token that is cached until a refresh is forced. The directory is shared
 * by both tills while the signed-in state belongs to each one, and faults set on a till make its
 * calls fail.
 */
#include "platform/cloud/embedded_auth.hpp"

#include <gtest/gtest.h>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;
using namespace std::chrono_literals;

const std::string kPrincipal = "shop_0123456789abcdef0123_4f1c";

class EmbeddedAuthTest : public ::testing::Test {
 protected:
  CloudWorld world;
  // Refers into the world, so it has to be declared after it: members are initialised in order of
  // declaration.
  CloudAuth& auth = world.till.auth();

  // Tokens are minted for the same principal throughout, so signing in again, on either till,
  // means the same user.
  std::string mint(CloudMap claims = {}) { return world.store.users().mintCustomToken(kPrincipal, std::move(claims)); }
};

TEST_F(EmbeddedAuthTest, SignedOutUserHasAnEmptyUid) {
  EXPECT_FALSE(auth.currentUser().signedIn());
  EXPECT_EQ(auth.currentUser().uid, "");
  EXPECT_EQ(world.failureCode(auth.idToken(true)), "no-current-user");
  EXPECT_EQ(world.failureCode(auth.deleteCurrentUser()), "no-current-user");
}

TEST_F(EmbeddedAuthTest, CustomTokenSignsInWithItsClaims) {
  const std::string token = mint({{"shopPasswordStoreId", "0812345678"}, {"shopPasswordVersion", "v-1"}});
  const CloudUser user = world.settle(auth.signInWithCustomToken(token));
  EXPECT_EQ(user.uid, kPrincipal);
  EXPECT_FALSE(user.isAnonymous);
  EXPECT_TRUE(user.providerIds.empty());
  EXPECT_EQ(auth.currentUser(), user);

  const IdTokenResult id = world.settle(auth.idToken(true));
  // The two claims given at minting must be readable from the ID token, not just accepted at
  // sign-in.
  EXPECT_FALSE(id.token.empty());
  EXPECT_EQ(id.signInProvider, "custom");
  EXPECT_EQ(id.claims.at("shopPasswordStoreId").asString(), "0812345678");
  EXPECT_EQ(id.claims.at("shopPasswordVersion").asString(), "v-1");
  EXPECT_TRUE(id.expiresAt.isAfter(id.issuedAt));
}

TEST_F(EmbeddedAuthTest, ForcedRefreshIssuesANewTokenOtherwiseTheCachedOne) {
  world.settle(auth.signInWithCustomToken(mint()));
  const auto first = world.settle(auth.idToken(false));
  // Without forcing, the token issued first is handed out again; forcing replaces it.
  EXPECT_EQ(world.settle(auth.idToken(false)).token, first.token);
  EXPECT_NE(world.settle(auth.idToken(true)).token, first.token);
  // Offline separates the two paths: the cached token is still served, while a forced refresh has
  // to reach the network and fails.
  world.till.faults().setOffline(true);
  EXPECT_FALSE(world.settle(auth.idToken(false)).token.empty());
  EXPECT_EQ(world.failureCode(auth.idToken(true)), "network-request-failed");
}

TEST_F(EmbeddedAuthTest, UnknownCustomTokenIsRefused) {
  EXPECT_EQ(world.failureCode(auth.signInWithCustomToken("forged")), "invalid-custom-token");
  // A refused token must leave the till signed out.
  EXPECT_FALSE(auth.currentUser().signedIn());
}

TEST_F(EmbeddedAuthTest, AccountDetailsComeFromTheDirectory) {
  // The entry is stored under the uid that the token names, before sign-in. The token is minted
  // without claims, so the details checked below cannot come from it.
  world.store.users().put({.uid = kPrincipal,
                           .email = "owner@example.com",
                           .displayName = "เจ้าของร้าน",
                           .providerIds = {"google.com"},
                           .emailVerified = true});
  const CloudUser user = world.settle(auth.signInWithCustomToken(mint()));
  EXPECT_EQ(user.email, "owner@example.com");
  EXPECT_EQ(user.displayName, "เจ้าของร้าน");
  EXPECT_EQ(user.providerIds, (std::vector<std::string>{"google.com"}));
  EXPECT_TRUE(user.emailVerified);
}

TEST_F(EmbeddedAuthTest, StateStreamGivesTheCurrentStateThenEachChange) {
  std::vector<std::string> uids;
  auto sub = auth.onStateChanged([&](const WatchEvent<CloudUser>& e) { uids.push_back(e.value().uid); });
  // Lets the listener hear the signed-out state, an empty uid, before the sign-in below changes
  // it.
  world.scheduler.runUntilIdle();
  world.settle(auth.signInWithCustomToken(mint()));
  world.settle(auth.signInWithCustomToken(mint()));  // same user: no change
  world.settle(auth.signOut());
  EXPECT_EQ(uids, (std::vector<std::string>{"", kPrincipal, ""}));

  std::vector<std::string> late;
  // Signed in before the second listener exists. It hears the current user once and none of the
  // earlier changes.
  world.settle(auth.signInWithCustomToken(mint()));
  auto second = auth.onStateChanged([&](const WatchEvent<CloudUser>& e) { late.push_back(e.value().uid); });
  world.scheduler.runUntilIdle();
  EXPECT_EQ(late, (std::vector<std::string>{kPrincipal}));
}

TEST_F(EmbeddedAuthTest, ProviderSignInIsNotAllowedHere) {
  const AuthProvider apple{"apple.com", {"email", "name"}};
  EXPECT_EQ(world.failureCode(auth.signInWithProvider(apple)), "operation-not-allowed");
  EXPECT_EQ(world.failureCode(auth.signInWithCredential({"apple.com", "id-token", "nonce", "code"})),
            "operation-not-allowed");
  // With a user signed in, the refusal that follows is about the provider and not about a missing
  // user. It must not sign that user out either.
  world.settle(auth.signInWithCustomToken(mint()));
  EXPECT_EQ(world.failureCode(auth.reauthenticateWithProvider(apple)), "operation-not-allowed");
  EXPECT_TRUE(auth.currentUser().signedIn());
}

TEST_F(EmbeddedAuthTest, DeletedUserIsGoneForEveryClient) {
  world.settle(auth.signInWithCustomToken(mint()));
  CloudAuth& otherAuth = world.otherTill.auth();
  world.settle(otherAuth.signInWithCustomToken(mint()));
  // Deleting through one till removes the shared directory entry, and the deleting till is signed
  // out at once.
  world.settle(auth.deleteCurrentUser());
  EXPECT_FALSE(auth.currentUser().signedIn());
  EXPECT_FALSE(world.store.users().find(kPrincipal).has_value());
  // The other till learns of it at its next token refresh.
  EXPECT_EQ(world.failureCode(otherAuth.idToken(true)), "user-not-found");
}

TEST_F(EmbeddedAuthTest, SignOutCanBeMadeToFail) {
  world.settle(auth.signInWithCustomToken(mint()));
  // Fails the next call alone, which is the sign-out below. A failed sign-out keeps the user
  // signed in.
  world.till.faults().failNext(1, cloud_code::kInternal);
  EXPECT_EQ(world.failureCode(auth.signOut()), "internal");
  EXPECT_TRUE(auth.currentUser().signedIn());
}

}  // namespace
}  // namespace tamberlo
