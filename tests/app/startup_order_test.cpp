/*
 * Checks the order in which the program and the customer display run their start steps, and what a
 * failing step does to the rest. A recorder supplies every step as a callback that notes its own
 * name, startupSteps turns the set into a list, and runStartup works through it with a logger. The
 * tests then compare the recorded names, the returned future and the logged lines.
 */
#include "app/startup_order.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/log/memory_logger.hpp"

namespace tamberlo {
namespace {

// Records the order of the steps; the steps named in `failing` fail, each
// in the way its kind of step can (a failed future or a throw).
class StartupRecorder {
 public:
  std::vector<std::string> calls;
  std::set<std::string> failing;
  // Handed out as the migration step only while holdMigration is set; a test completes it by hand
  // to let the start go on.
  Promise<void> pendingMigration;
  bool holdMigration = false;

  // The name is recorded before the failure is decided, so a step that fails still appears in
  // calls. The error travels in the returned future and is not thrown.
  Future<void> async(const std::string& name) {
    calls.push_back(name);
    if (failing.contains(name)) return Future<void>::failed(std::runtime_error(name + " broke"));
    return Future<void>::done();
  }
  void sync(const std::string& name) {
    calls.push_back(name);
    if (failing.contains(name)) throw std::runtime_error(name + " broke");
  }

  // The callbacks capture this recorder, so it must outlive the run, also when a held migration
  // finishes later. A successful cloud step carries the value false.
  MainStartup main() {
    return {
        .migratePreferences =
            [this] {
              // A held migration ignores the failing set; its outcome is whatever the test gives
              // the promise.
              if (holdMigration) {
                calls.push_back("migrate");
                return pendingMigration.future();
              }
              return async("migrate");
            },
        .bootstrapEdcTerminals = [this] { sync("edc"); },
        .loadIconFont = [this] { return async("icons"); },
        .initializeDateFormats = [this] { return async("dates"); },
        .setDefaultLocale = [this] { sync("locale"); },
        .declareSystemBack = [this] { return async("back"); },
        .initializeCloud = [this] { return async("cloud").then([] { return false; }); },
        .runRoot = [this] { sync("root"); },
    };
  }

  CustomerDisplayStartup customerDisplay() {
    return {
        .migratePreferences = [this] { return async("migrate"); },
        .loadIconFont = [this] { return async("icons"); },
        .initializeDateFormats = [this] { return async("dates"); },
        .setDefaultLocale = [this] { sync("locale"); },
        .runRoot = [this] { sync("root"); },
    };
  }
};

using Calls = std::vector<std::string>;

TEST(MainStartup, RunsEveryStepInOrder) {
  StartupRecorder recorder;
  MemoryLogger logger;
  auto done = runStartup(startupSteps(recorder.main()), logger);
  ASSERT_TRUE(done.isDone());
  EXPECT_EQ(recorder.calls, (Calls{"migrate", "edc", "icons", "dates", "locale", "back", "cloud", "root"}));
  EXPECT_TRUE(logger.lines().empty());
}

TEST(MainStartup, WaitsForEachStepBeforeTheNext) {
  StartupRecorder recorder;
  recorder.holdMigration = true;
  MemoryLogger logger;
  auto done = runStartup(startupSteps(recorder.main()), logger);
  EXPECT_EQ(recorder.calls, (Calls{"migrate"}));
  // Completing the promise runs all the remaining steps inside this call, which is why done can be
  // checked on the next line.
  recorder.pendingMigration.setValue();
  ASSERT_TRUE(done.isDone());
  EXPECT_EQ(recorder.calls.back(), "root");
  // The card terminals are registered before the root builds any screen.
  EXPECT_EQ(recorder.calls[1], "edc");
}

// A failure costs only the steps that depend on it: failing dates drops locale from the list,
// while every other case here still records all eight names.
TEST(MainStartup, AFailingStepIsLoggedAndTheRootStillRuns) {
  struct Case {
    const char* failing;
    Calls expected;
  };
  for (const Case& c : {
           Case{"migrate", {"migrate", "edc", "icons", "dates", "locale", "back", "cloud", "root"}},
           Case{"edc", {"migrate", "edc", "icons", "dates", "locale", "back", "cloud", "root"}},
           Case{"dates", {"migrate", "edc", "icons", "dates", "back", "cloud", "root"}},
           Case{"back", {"migrate", "edc", "icons", "dates", "locale", "back", "cloud", "root"}},
           Case{"cloud", {"migrate", "edc", "icons", "dates", "locale", "back", "cloud", "root"}},
       }) {
    StartupRecorder recorder;
    recorder.failing = {c.failing};
    MemoryLogger logger;
    auto done = runStartup(startupSteps(recorder.main()), logger);
    ASSERT_TRUE(done.isDone()) << c.failing;
    EXPECT_FALSE(done.hasError()) << c.failing;
    EXPECT_EQ(recorder.calls, c.expected) << c.failing;
    // One failure gives one line, so the locale step skipped after failing dates logs nothing of
    // its own.
    ASSERT_EQ(logger.lines().size(), 1u) << c.failing;
    EXPECT_NE(logger.lines()[0].find(std::string(c.failing) + " broke"), std::string::npos);
  }
}

TEST(MainStartup, AFailingRootIsLoggedNotThrown) {
  StartupRecorder recorder;
  recorder.failing = {"root"};
  MemoryLogger logger;
  auto done = runStartup(startupSteps(recorder.main()), logger);
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(done.hasError());
  EXPECT_TRUE(logger.contains("root broke"));
}

TEST(CustomerDisplayStartup, RunsItsShorterOrderAndSkipsTheLocaleWhenDatesFail) {
  StartupRecorder recorder;
  MemoryLogger logger;
  runStartup(startupSteps(recorder.customerDisplay()), logger);
  EXPECT_EQ(recorder.calls, (Calls{"migrate", "icons", "dates", "locale", "root"}));

  // A second recorder is needed because calls keeps growing and would still hold the first run's
  // names.
  StartupRecorder failing;
  failing.failing = {"dates"};
  runStartup(startupSteps(failing.customerDisplay()), logger);
  EXPECT_EQ(failing.calls, (Calls{"migrate", "icons", "dates", "root"}));
}

}  // namespace
}  // namespace tamberlo
