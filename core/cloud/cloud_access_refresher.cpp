/*
 * Refreshes the App Check token and the user's ID token, and remembers the combined answer with
 * its time. A call tries the remembered answer first, then joins or starts the single run.
 */
#include "core/cloud/cloud_access_refresher.hpp"

namespace tamberlo {

Future<bool> CloudAccessRefresher::refreshCloudAccess() {
  if (!startup_.appExists()) return Future<bool>::value(false);
  // False answers are reused as well: after a refresh that ended at 100 s, a call at 119 s gets
  // the same answer and one at 120 s starts a new run.
  if (!inFlight_.running() && lastRefreshAt_ && scheduler_.now() - *lastRefreshAt_ < kReuseWindow) {
    return Future<bool>::value(lastResult_);
  }
  return inFlight_.run([this] { return refreshAndRemember(); });
}

// A failure of the refresh itself leaves the last answer as it was.
Future<bool> CloudAccessRefresher::refreshAndRemember() {
  const bool result = co_await refreshExistingCredentials();
  lastResult_ = result;
  lastRefreshAt_ = scheduler_.now();
  co_return result;
}

// App Check and identity are refreshed together; either one will do.
Future<bool> CloudAccessRefresher::refreshExistingCredentials() {
  Future<bool> appCheck = withinPartLimit(startup_.ensureAppCheckReady(true), "App Check refresh");
  Future<bool> identity = withinPartLimit(refreshIdentity(), "ID token refresh");
  const bool appCheckFresh = co_await appCheck;
  const bool identityFresh = co_await identity;
  co_return appCheckFresh || identityFresh;
}

Future<bool> CloudAccessRefresher::refreshIdentity() {
  if (!auth_.currentUser().signedIn()) co_return false;
  const IdTokenResult token = co_await auth_.idToken(true);
  co_return !token.token.empty();
}

// An error or time-out becomes false, so one failing part cannot discard the other's success.
Future<bool> CloudAccessRefresher::withinPartLimit(Future<bool> part, const char* label) {
  try {
    co_return co_await withTimeout(scheduler_, std::move(part), kPartLimit, label);
  } catch (...) {
    co_return false;
  }
}

}  // namespace tamberlo
