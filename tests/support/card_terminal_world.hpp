#pragma once

#include <memory>
#include <string>

#include "core/cloud/cloud_retry.hpp"
#include "core/cloud/in_process_cloud_app.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/app_support_directory.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/beam_bolt_terminal.hpp"
#include "services/payments/bootstrap_edc_terminals.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "tests/support/fake_beam_bolt_function.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::testing {

// One till taking card payments on virtual time: the embedded cloud with the
// card-terminal function played behind its HttpClient, the write fence in a
// folder of its own, and the card-terminal services over `preferences`.
struct CardTerminalWorld {
  static constexpr const char* kShop = "0891112222";

  explicit CardTerminalWorld(Preferences& prefs) : preferences(prefs) {}

  // Signs the shop owner in to the cloud and reads the ID token once, so
  // that planned faults strike the next requests rather than the first
  // token read.
  void signIn() {
    settle(cloudClient.auth().signInWithCustomToken(cloudStore.users().mintCustomToken("owner_1")));
    idToken = settle(cloudClient.auth().idToken(false)).token;
  }

  // Runs the loop without moving time and answers the future's value.
  template <class T>
  T settle(const Future<T>& future) {
    scheduler.runUntilIdle();
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }
  // The message of the future's failure; "" when it did not fail.
  template <class T>
  std::string failure(const Future<T>& future) {
    scheduler.runUntilIdle();
    if (!future.isDone() || !future.hasError()) return "";
    try {
      std::rethrow_exception(future.exception());
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  TempFolder folder;
  Preferences& preferences;
  ManualScheduler scheduler;
  FixedClock clock{DateTime::local(2026, 3, 2, 10, 15, 0)};
  MemoryLogger logger;
  FakeBeamBoltFunction beamFunction;
  EmbeddedCloudStore cloudStore{scheduler};
  EmbeddedCloudClient cloudClient{cloudStore, {.http = &beamFunction, .functionsBaseUrl = "https://fn.example"}};
  InProcessCloudApp cloudApp;
  FileAccountDeletionFenceStorage scopeStorage{AppSupportDirectory(folder.path()), kLocalShopScopeMarkers,
                                               secureRandomBytes};
  FileAccountDeletionFenceStorage fenceStorage{AppSupportDirectory(folder.path()), kAccountDeletionFenceMarkers,
                                               secureRandomBytes};
  LocalShopCloudScope scope{scopeStorage};
  AccountDeletionLocalFence fence{fenceStorage, scope};
  CloudRetry retry{scheduler, logger, scope, [] { return 0.5; }};
  BeamBoltApi beamApi{cloudClient.kit(), scope, preferences, fence, scheduler};
  EdcTerminalRegistry registry;
  EdcSettingsStore settings{{.preferences = preferences,
                             .fence = fence,
                             .cloud = cloudClient.kit(),
                             .cloudApp = cloudApp,
                             .retry = retry,
                             .clock = clock,
                             .logger = logger}};
  EdcChargeService service{settings, registry, [this] { bootstrapEdcTerminals(registry, beamApi, scheduler, clock); }};
  std::string idToken;
};

}  // namespace tamberlo::testing
