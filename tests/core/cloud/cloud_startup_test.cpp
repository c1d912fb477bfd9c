/*
 * Drives the cloud start with a scripted client, a scripted App Check and a hand-turned clock,
 * then checks the gate that remembers a successful run. The fixture holds the fakes and builds a
 * CloudStartup over them, so a test sets a fault or a pending promise on the fake and reads the
 * outcome from the returned future, the call counters and the memory log. A start that fails or
 * comes too late ends in false plus a log line, not in an error for the caller. The gate tests
 * count runs of an action to tell a shared or remembered answer from a new run.
 */
#include "core/cloud/cloud_startup.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/log/memory_logger.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// The exact text the App Check status must carry once the client has started.
constexpr const char* kWebMessage = "เครื่องนี้ใช้การเข้าสู่ร้านและการกู้รหัสผ่านผ่านเว็บ TAMBERLO";

// A cloud client whose start answers as the test says.
struct FakeCloudApp : CloudApp {
  // Set on the immediate path alone. A start that goes through pendingStart leaves exists() false,
  // even after the promise is settled.
  bool started = false;
  int initializeCalls = 0;
  int configureCalls = 0;
  // When filled, initialize() hands out this promise's future, so the test decides when and how
  // the start ends. It must be filled before initializeFirebase() is called.
  std::optional<Promise<void>> pendingStart;
  std::function<void()> configureFault;

  bool exists() const override { return started; }
  Future<void> initialize(const CloudOptions&) override {
    ++initializeCalls;
    if (pendingStart) return pendingStart->future();
    started = true;
    return Future<void>::done();
  }
  void configureDocuments(const CloudDocumentSettings& settings) override {
    ++configureCalls;
    // The fault runs after the call is counted and before the settings are checked, so a throwing
    // fault still shows up in configureCalls.
    if (configureFault) configureFault();
    EXPECT_TRUE(settings.persistenceEnabled);
    EXPECT_TRUE(settings.unlimitedCache);
  }
};

struct FakeAppCheck : AppCheck {
  int activations = 0;
  int tokens = 0;
  Future<bool> activate() override {
    ++activations;
    return Future<bool>::value(true);
  }
  Future<std::optional<std::string>> token(bool) override {
    ++tokens;
    return Future<std::optional<std::string>>::value("token");
  }
};

const CloudOptions kConfigured{.apiKey = "key", .appId = "app", .messagingSenderId = "sender", .projectId = "p"};

class CloudStartupTest : public ::testing::Test {
 protected:
  // Tests go on changing app_ after this call and expect the built object to notice, so it has to
  // work on the fixture's own fakes.
  CloudStartup startup(CloudOptions options = kConfigured) { return {app_, appCheck_, loop_, logger_, options}; }

  ManualScheduler loop_;
  MemoryLogger logger_;
  FakeCloudApp app_;
  FakeAppCheck appCheck_;
};

TEST_F(CloudStartupTest, WithoutOptionsTheClientIsSkipped) {
  CloudStartup cloud = startup(CloudOptions{.apiKey = "key"});
  EXPECT_FALSE(cloud.initializeFirebase().get());
  EXPECT_EQ(app_.initializeCalls, 0);
  EXPECT_TRUE(logger_.contains("Cloud client skipped"));
}

TEST_F(CloudStartupTest, StartsOnceAppliesSettingsAndSkipsAppCheck) {
  CloudStartup cloud = startup();
  EXPECT_TRUE(cloud.initializeFirebase().get());
  EXPECT_EQ(app_.configureCalls, 1);
  // The start itself succeeded, yet ok is false: "skipped" reports on App Check, not on the cloud
  // client.
  EXPECT_EQ(cloud.appCheckStatus(), (AppCheckStatus{.ok = false, .code = "skipped", .message = kWebMessage}));
  // A second start touches neither settings nor App Check.
  EXPECT_TRUE(cloud.initializeFirebase().get());
  EXPECT_EQ(app_.initializeCalls, 1);
  EXPECT_EQ(app_.configureCalls, 1);
  // This platform activates no provider and asks for no token.
  EXPECT_EQ(appCheck_.activations + appCheck_.tokens, 0);
}

TEST_F(CloudStartupTest, FailingStartIsLoggedWithoutSecretsAndAnswersFalse) {
  CloudStartup cloud = startup();
  app_.pendingStart.emplace();
  const Future<bool> started = cloud.initializeFirebase();
  // The raw error holds a key and a link. The expected log line puts [API KEY] and [URL] in their
  // places and keeps the code as [cloud/internal].
  app_.pendingStart->setError(CloudException("internal", "bad key AIzaSECRET at https://cloud.example/init"));
  EXPECT_FALSE(started.get());
  EXPECT_TRUE(logger_.contains("Firebase.initializeApp soft-fail: [cloud/internal] bad key [API KEY] at [URL]"));
  EXPECT_EQ(app_.configureCalls, 0);
}

TEST_F(CloudStartupTest, ClientThatNeverAnswersCannotHoldUpStartUp) {
  CloudStartup cloud = startup();
  app_.pendingStart.emplace();
  const Future<bool> started = cloud.initializeFirebase();
  // One millisecond short of the limit the future must still be open. The next millisecond lands
  // exactly on the limit and must end it, so the limit itself counts as too late.
  loop_.advance(CloudStartup::kInitializeLimit - 1ms);
  EXPECT_FALSE(started.isDone());
  loop_.advance(1ms);
  ASSERT_TRUE(started.isDone());
  EXPECT_FALSE(started.get());
  EXPECT_TRUE(logger_.contains("Firebase.initializeApp soft-fail: TimeoutException"));
}

TEST_F(CloudStartupTest, FailingSettingsAreLoggedAndStartGoesOn) {
  CloudStartup cloud = startup();
  // Settings are optional to a start: the thrown text goes to the log and the answer stays true.
  app_.configureFault = [] { throw std::runtime_error("settings locked"); };
  EXPECT_TRUE(cloud.initializeFirebase().get());
  EXPECT_TRUE(logger_.contains("Firestore settings soft-fail: settings locked"));
}

TEST_F(CloudStartupTest, EnsureAppCheckReadyAnswersFalseBeforeAndAfterStart) {
  CloudStartup cloud = startup();
  // Asking before any start must neither fail nor wait. It answers false with a "not ready"
  // message, which the start then replaces with the web message.
  EXPECT_FALSE(cloud.ensureAppCheckReady().get());
  EXPECT_EQ(cloud.appCheckStatus(), (AppCheckStatus{.ok = false, .code = "skipped", .message = "Firebase ยังไม่พร้อม"}));
  cloud.initializeFirebase().get();
  EXPECT_FALSE(cloud.ensureAppCheckReady(true).get());
  EXPECT_EQ(cloud.appCheckStatus().message, kWebMessage);
  EXPECT_EQ(cloud.appCheckStatus().code, "skipped");
}

TEST(StartupGate, KeepsOnlyATrueAnswer) {
  StartupGate gate;
  int runs = 0;
  bool answer = false;
  auto action = [&] {
    ++runs;
    return Future<bool>::value(answer);
  };
  // A false answer is not kept, so two calls mean two runs.
  EXPECT_FALSE(gate.waitFor(action).get());
  EXPECT_FALSE(gate.waitFor(action).get());
  EXPECT_EQ(runs, 2);
  answer = true;
  EXPECT_TRUE(gate.waitFor(action).get());
  answer = false;
  // The action would now answer false, but the gate returns the true it kept from the third run.
  // The count therefore stays at 3 after four calls.
  EXPECT_TRUE(gate.waitFor(action).get());
  EXPECT_EQ(runs, 3);
}

TEST(StartupGate, SharesTheRunInProgressAndForgetsAFailure) {
  StartupGate gate;
  int runs = 0;
  Promise<bool> pending;
  auto slow = [&] {
    ++runs;
    return pending.future();
  };
  // Both calls arrive while the promise is open, so the second joins the first run and later
  // receives the same error.
  const Future<bool> first = gate.waitFor(slow);
  const Future<bool> second = gate.waitFor(slow);
  EXPECT_EQ(runs, 1);
  pending.setError(std::runtime_error("broken"));
  EXPECT_TRUE(first.hasError());
  EXPECT_TRUE(second.hasError());
  // This action throws instead of returning a failed future, and the gate must turn that into a
  // failed future as well. That it runs at all, raising runs to 2, shows the earlier failure was
  // dropped.
  const Future<bool> third = gate.waitFor([&]() -> Future<bool> {
    ++runs;
    throw std::runtime_error("at once");
  });
  EXPECT_TRUE(third.hasError());
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(gate.waitFor([] { return Future<bool>::value(true); }).get());
}

}  // namespace
}  // namespace tamberlo
