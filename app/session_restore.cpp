/*
 * Restores saved sign-ins in sequence, shop first and then super admin, publishing each into its
 * holder. An outer coroutine catches whatever a step throws and logs it.
 */
#include "app/session_restore.hpp"

#include "core/error_text.hpp"

namespace tamberlo {
namespace {

Future<void> restoreSteps(SessionRestoreSources sources, SessionRestoreTargets targets, bool customerDisplayOnly,
                          std::function<bool()> stillPresent) {
  const std::optional<StoreSession> restored = co_await sources.loadShop();
  if (!stillPresent()) co_return;
  if (restored) {
    targets.session.set(*restored);
    if (customerDisplayOnly) {
      co_await sources.hydrateShopSettings(*restored);
      if (!stillPresent()) co_return;
      targets.catalogReady.set(true);
    } else {
      // The boot page loads the catalogue; until then every private path waits there.
      targets.catalogReady.set(false);
    }
  }
  // The customer display needs neither the admin session nor notifications, so it ends here even
  // when no shop was restored.
  if (customerDisplayOnly) co_return;
  const std::optional<SuperAdminSession> admin = co_await sources.loadSuperAdmin();
  if (!stillPresent()) co_return;
  if (admin) targets.superAdminSession.set(*admin);
  sources.warmupNotifications();
}

}  // namespace

Future<void> restoreSession(SessionRestoreSources sources, SessionRestoreTargets targets, bool customerDisplayOnly,
                            std::function<bool()> stillPresent, Logger& logger) {
  try {
    // Awaited inside the try so that later failures are caught too. Values already published stay
    // in place, as nothing is rolled back.
    co_await restoreSteps(sources, targets, customerDisplayOnly, stillPresent);
  } catch (...) {
    logger.debug("session restore failed: " + errorText(std::current_exception()));
  }
}

}  // namespace tamberlo
