#include <gtest/gtest.h>

#include "tests/app/auth_world.hpp"
#include "tests/services/auth/auth_test_world.hpp"

namespace tamberlo {
namespace {

// The sign-in state holders hand out the program's one service of each kind.
TEST(SignInProvidersTest, EachHolderSuppliesTheProgramsOneService) {
  testing::AuthWorld world;
  SignInProviders providers = world.auth->signInProviders();
  EXPECT_EQ(&providers.shopAuthStoreProvider, &world.auth->accounts());
  EXPECT_EQ(&providers.shopPasswordAuthServiceProvider, &world.shopPassword);
  EXPECT_EQ(&world.auth->signInProviders().socialAuthServiceProvider, &providers.socialAuthServiceProvider);
  EXPECT_FALSE(providers.verifiedOwnerRosterLoaderProvider);
  EXPECT_EQ(providers.currentFirebaseOwnerUidProvider(), "");
  world.cloudStore.users().put({.uid = "uid-owner", .email = "owner@gmail.com"});
  world.settle(world.till.client.auth().signInWithCustomToken(world.cloudStore.users().mintCustomToken("uid-owner")));
  EXPECT_EQ(providers.currentFirebaseOwnerUidProvider(), "uid-owner");
  // Bound to the embedded cloud, which has no provider sign-in.
  auto google = world.settle(providers.socialAuthServiceProvider.signInWithGoogle());
  EXPECT_EQ(auth_test::failureOf(google),
            "ยังไม่ได้เปิดเข้าสู่ระบบด้วย Google ใน Firebase Console\nAuthentication → Sign-in method → เปิด Google แล้วกด "
            "Save");
}

}  // namespace
}  // namespace tamberlo
