/*
 * Checks app attestation as seen by one till: activation with and without a provider, cached
 * against forced tokens, and a request that hangs. Faults set on the till stand in for a lost or
 * silent network.
 */
#include "platform/cloud/embedded_app_check.hpp"

#include <gtest/gtest.h>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;
using namespace std::chrono_literals;

TEST(EmbeddedAppCheck, NoProviderOnThisPlatform) {
  CloudWorld world;
  AppCheck& appCheck = world.till.appCheck();
  // Without a provider, activation answers false instead of failing; the later token request is
  // what fails.
  EXPECT_FALSE(world.settle(appCheck.activate()));
  EXPECT_EQ(world.failureCode(appCheck.token(true)), "use-before-activation");
}

TEST(EmbeddedAppCheck, ProvidedTokenWithForcedRefresh) {
  CloudWorld world;
  // Set before activate(), whose answer depends on it.
  world.till.appCheck().setProvider(true, "attested");
  AppCheck& appCheck = world.till.appCheck();
  EXPECT_TRUE(world.settle(appCheck.activate()));
  EXPECT_EQ(world.settle(appCheck.token(true)), std::optional<std::string>("attested"));
  world.till.faults().setOffline(true);
  // The cached token needs no network, unlike the forced refresh below.
  EXPECT_EQ(world.settle(appCheck.token(false)), std::optional<std::string>("attested"));
  EXPECT_EQ(world.failureCode(appCheck.token(true)), "fetch-network-error");
}

TEST(EmbeddedAppCheck, TokenFetchCanHangPastATimeLimit) {
  CloudWorld world;
  world.till.appCheck().setProvider(true, std::nullopt);
  world.settle(world.till.appCheck().activate());
  world.till.faults().hangNext(1);
  auto limited = withTimeout(world.scheduler, world.till.appCheck().token(true), 4s, "4s");
  world.scheduler.advance(4s);
  EXPECT_THROW(limited.get(), TimeoutError);
  // The hang was set for one request, so this one is answered: the provider is active but has no
  // token to give.
  EXPECT_EQ(world.settle(world.till.appCheck().token(false)), std::nullopt);
}

}  // namespace
}  // namespace tamberlo
