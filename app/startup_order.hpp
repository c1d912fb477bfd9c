#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// One step of a start-up, awaited before the next one starts.
struct StartupStep {
  std::string name;
  std::function<Future<void>()> run;
};

// What `main` does once the toolkit is bound, in this order.
struct MainStartup {
  std::function<Future<void>()> migratePreferences;
  std::function<void()> bootstrapEdcTerminals;  // before any screen exists
  std::function<Future<void>()> loadIconFont;
  std::function<Future<void>()> initializeDateFormats;
  std::function<void()> setDefaultLocale;
  std::function<Future<void>()> declareSystemBack;
  std::function<Future<bool>()> initializeCloud;  // its answer is not used
  std::function<void()> runRoot;
};

// What the customer display's own entry point does, in this order.
struct CustomerDisplayStartup {
  std::function<Future<void>()> migratePreferences;
  std::function<Future<void>()> loadIconFont;
  std::function<Future<void>()> initializeDateFormats;
  std::function<void()> setDefaultLocale;
  std::function<void()> runRoot;
};

std::vector<StartupStep> startupSteps(const MainStartup& startup);
std::vector<StartupStep> startupSteps(const CustomerDisplayStartup& startup);

// Runs the steps one after another. A failing step becomes one debug line
// and the next step still runs, so that the root is always reached; a
// failure of the date formats leaves the default locale unset.
Future<void> runStartup(std::vector<StartupStep> steps, Logger& logger);

}  // namespace tamberlo
