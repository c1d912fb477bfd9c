/*
 * Turns the two sets of start-up actions into lists of named steps and runs such a list in order.
 * Small adapters give plain actions and a bool-answering future the one shape a step has. The
 * names serve the debug line of a failed step.
 */
#include "app/startup_order.hpp"

#include "core/error_text.hpp"

namespace tamberlo {
namespace {

// The action runs when the step is run, not when the list is built. If it throws, the exception
// leaves the call itself, which runStartup has inside its try.
std::function<Future<void>()> now(std::function<void()> action) {
  return [action] {
    action();
    return Future<void>::done();
  };
}

// A false answer is no failure; only an exception reaches the debug line. The coroutine reads
// action from the lambda object, so the function must outlive its Future.
std::function<Future<void>()> ignoringAnswer(std::function<Future<bool>()> action) {
  return [action]() -> Future<void> { co_await action(); };
}

// The locale is set only once the date formats are in place.
std::function<Future<void>()> dateFormatsThenLocale(std::function<Future<void>()> initialize,
                                                    std::function<void()> setLocale) {
  return [initialize, setLocale]() -> Future<void> {
    co_await initialize();
    setLocale();
  };
}

}  // namespace

std::vector<StartupStep> startupSteps(const MainStartup& s) {
  return {
      {"preference migration", s.migratePreferences},
      {"card terminals", now(s.bootstrapEdcTerminals)},
      {"icon font", s.loadIconFont},
      {"date formats", dateFormatsThenLocale(s.initializeDateFormats, s.setDefaultLocale)},
      {"system back", s.declareSystemBack},
      {"cloud client", ignoringAnswer(s.initializeCloud)},
      {"root", now(s.runRoot)},
  };
}

std::vector<StartupStep> startupSteps(const CustomerDisplayStartup& s) {
  return {
      {"preference migration", s.migratePreferences},
      {"icon font", s.loadIconFont},
      {"date formats", dateFormatsThenLocale(s.initializeDateFormats, s.setDefaultLocale)},
      {"root", now(s.runRoot)},
  };
}

// The steps are taken by value, so they stay alive in this coroutine's frame while each one is
// awaited.
Future<void> runStartup(std::vector<StartupStep> steps, Logger& logger) {
  for (const StartupStep& step : steps) {
    // The try sits inside the loop, so a failure ends one step and not the run.
    try {
      co_await step.run();
    } catch (...) {
      logger.debug("start-up step " + step.name + " failed: " + errorText(std::current_exception()));
    }
  }
}

}  // namespace tamberlo
