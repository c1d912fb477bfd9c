#pragma once

#include <chrono>

#include "core/cloud/app_check_status.hpp"
#include "core/cloud/app_check_token_readiness.hpp"
#include "core/cloud/cloud_app.hpp"
#include "core/cloud/single_flight.hpp"
#include "core/cloud/startup_gate.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/app_check.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// Starts the cloud client once per process and answers, for every cloud
// caller, whether App Check is ready. Nothing here fails start-up: problems
// become debug lines and a false answer. On this platform App Check is never
// activated, so the status reads "skipped" with a pointer to the web back
// office once a client exists.
class CloudStartup {
 public:
  // A client that never answers must not keep the program from opening.
  static constexpr std::chrono::milliseconds kInitializeLimit{10000};
  static constexpr std::chrono::milliseconds kAppCheckStepLimit{4000};

  CloudStartup(CloudApp& app, AppCheck& appCheck, Scheduler& scheduler, Logger& logger, CloudOptions options);

  // True when a client exists on return. Never fails.
  Future<bool> initializeFirebase();
  // Activation and one forced token check, once per process.
  Future<bool> bootstrapAppCheck();
  // What cloud callers await first; advisory: a false answer does not stop
  // the call. Concurrent callers share one run.
  Future<bool> ensureAppCheckReady(bool forceRefresh = false);

  bool appExists() const { return app_.exists(); }
  const AppCheckStatus& appCheckStatus() const { return status_; }

 private:
  Future<bool> ensureAppCheckReadyNow(bool forceRefresh);
  Future<bool> ensureProviderActivated();
  Future<bool> activateAppCheck();
  Future<bool> verifyToken(bool forceRefresh);
  Future<bool> bootstrapNow();

  CloudApp& app_;
  Scheduler& scheduler_;
  Logger& logger_;
  CloudOptions options_;
  AppCheckStatus status_;
  AppCheckTokenReadiness tokenReadiness_;
  StartupGate bootstrapGate_;
  StartupGate activationGate_;
  SingleFlight<bool> readyRun_;
};

// The document database's start-up settings: offline persistence on, cache
// unlimited.
void configureFirestoreForStartup(CloudApp& app);

}  // namespace tamberlo
