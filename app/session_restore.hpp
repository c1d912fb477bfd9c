#pragma once

#include <functional>
#include <optional>

#include "domain/models/platform_admin/super_admin_session.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// Where the restore reads the previous run's sign-ins from and what it
// starts; the sign-in subsystem's session store plugs in here.
struct SessionRestoreSources {
  std::function<Future<std::optional<StoreSession>>()> loadShop;
  std::function<Future<std::optional<SuperAdminSession>>()> loadSuperAdmin;
  // Loads and publishes the shop's settings for the session.
  std::function<Future<void>(const StoreSession&)> hydrateShopSettings;
  // Asks the system for notification permission; not waited for.
  std::function<Future<void>()> warmupNotifications;
};

// The holders the restore fills.
struct SessionRestoreTargets {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<bool>& catalogReady;
  StateHolder<std::optional<SuperAdminSession>>& superAdminSession;
};

// Restores what the previous run left signed in. Never fails: a failure
// becomes the debug line "session restore failed: …" and skips the steps
// after it. `stillPresent` is asked after every wait; once it answers false
// nothing more is written.
Future<void> restoreSession(SessionRestoreSources sources, SessionRestoreTargets targets, bool customerDisplayOnly,
                            std::function<bool()> stillPresent, Logger& logger);

}  // namespace tamberlo
