/*
 * Checks when a refresh of cloud access asks for a new ID token and when it reuses an answer. The
 * tests script the sign-in's token answer, call the refresher and then read back which token
 * requests were made. Cloud startup has to run first, since without it the refresher answers false
 * and asks for no token. Time moves by the manual clock alone, which makes the 20-second reuse and
 * the 4-second limit exact.
 */
#include "core/cloud/cloud_access_refresher.hpp"

#include <gtest/gtest.h>

#include "core/cloud/in_process_cloud_app.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/log/memory_logger.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// Sign-in whose ID-token answers the test gives.
struct FakeAuth : CloudAuth {
  CloudUser user{.uid = "owner-1"};
  std::function<Future<IdTokenResult>()> answer = [] { return Future<IdTokenResult>::value({.token = "id-token"}); };
  std::vector<bool> forced;

  CloudUser currentUser() const override { return user; }
  Subscription onStateChanged(std::function<void(const WatchEvent<CloudUser>&)>) override { return {}; }
  Future<IdTokenResult> idToken(bool forceRefresh) override {
    // Noted before the answer is made, so requests that fail or hang are counted too.
    forced.push_back(forceRefresh);
    return answer();
  }
  Future<CloudUser> signInWithCustomToken(const std::string&) override { return unused<CloudUser>(); }
  Future<void> signOut() override { return unused<void>(); }
  Future<CloudUser> signInWithProvider(const AuthProvider&) override { return unused<CloudUser>(); }
  Future<CloudUser> signInWithCredential(const OAuthCredential&) override { return unused<CloudUser>(); }
  Future<void> reauthenticateWithProvider(const AuthProvider&) override { return unused<void>(); }
  Future<void> deleteCurrentUser() override { return unused<void>(); }

  template <class T>
  static Future<T> unused() {
    // Calls outside these tests' needs fail visibly instead of hanging or seeming to succeed.
    return Future<T>::failed(CloudException("unimplemented", "not used here"));
  }
};

struct NoAppCheck : AppCheck {
  Future<bool> activate() override { return Future<bool>::value(false); }
  Future<std::optional<std::string>> token(bool) override { return Future<std::optional<std::string>>::value({}); }
};

class CloudAccessRefresherTest : public ::testing::Test {
 protected:
  // Brings the cloud client up; a test that leaves this out sees the refresher as it is before
  // startup. The get() needs a future that is already done.
  void start() { startup_.initializeFirebase().get(); }

  ManualScheduler loop_;
  MemoryLogger logger_;
  InProcessCloudApp app_;
  NoAppCheck appCheck_;
  CloudStartup startup_{app_, appCheck_, loop_, logger_, {.apiKey = "k", .appId = "a", .messagingSenderId = "s"}};
  FakeAuth auth_;
  // Members are built in the order declared, so this must stay below the startup, sign-in and
  // clock it is given.
  CloudAccessRefresher refresher_{startup_, auth_, loop_};
};

TEST_F(CloudAccessRefresherTest, WithoutACloudClientThereIsNothingToRefresh) {
  EXPECT_FALSE(refresher_.refreshCloudAccess().get());
  EXPECT_TRUE(auth_.forced.empty());
}

TEST_F(CloudAccessRefresherTest, ConcurrentCallersShareOneRefreshAndItsAnswerFor20Seconds) {
  start();
  Promise<IdTokenResult> token;
  // The captured copy shares its state with the local promise, so setting the value below
  // completes the future handed out here. Both callers are waiting by then.
  auth_.answer = [token] { return token.future(); };
  const Future<bool> first = refresher_.refreshCloudAccess();
  const Future<bool> second = refresher_.refreshCloudAccess();
  token.setValue({.token = "fresh"});
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  EXPECT_EQ(auth_.forced, std::vector<bool>{true});

  // At 10 s the earlier answer is still reused and the request count stays at 1. Another 11 s
  // makes 21 s, past the 20, so a second request goes out and its empty token counts as failure.
  loop_.advance(10s);
  EXPECT_TRUE(refresher_.refreshCloudAccess().get());
  EXPECT_EQ(auth_.forced.size(), 1u);
  loop_.advance(11s);
  auth_.answer = [] { return Future<IdTokenResult>::value({.token = ""}); };
  EXPECT_FALSE(refresher_.refreshCloudAccess().get());
  EXPECT_EQ(auth_.forced.size(), 2u);
}

TEST_F(CloudAccessRefresherTest, NoUserOrAFailingTokenGivesFalse) {
  start();
  auth_.user = {};
  EXPECT_FALSE(refresher_.refreshCloudAccess().get());
  EXPECT_TRUE(auth_.forced.empty());

  // Moves past the 20-second window, so the next answer can't be one kept from the call without a
  // user.
  loop_.advance(21s);
  auth_.user = {.uid = "owner-1"};
  auth_.answer = [] { return Future<IdTokenResult>::failed(CloudException("network-request-failed", "offline")); };
  EXPECT_FALSE(refresher_.refreshCloudAccess().get());
}

TEST_F(CloudAccessRefresherTest, ATokenThatNeverComesIsGivenUpAfterFourSeconds) {
  start();
  auth_.answer = [] { return Promise<IdTokenResult>().future(); };
  const Future<bool> refreshed = refresher_.refreshCloudAccess();
  loop_.advance(3999ms);
  EXPECT_FALSE(refreshed.isDone());
  loop_.advance(1ms);
  ASSERT_TRUE(refreshed.isDone());
  EXPECT_FALSE(refreshed.get());
}

}  // namespace
}  // namespace tamberlo
