/*
 * Runs a cloud action for a limited number of attempts and decides after each failure whether to
 * go on. The retry loop holds the state of a call: the delay, whether credentials were refreshed,
 * and the last error. afterFailure turns an error into the next step, and backOff logs and waits.
 * Results travel as std::any, so one loop serves every result type.
 */
#include "core/cloud/cloud_retry.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/cloud/cloud_error_kind.hpp"
#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

using std::chrono::milliseconds;

namespace {

constexpr milliseconds kFirstDelay{250};
constexpr milliseconds kMaxDelay{4000};
constexpr milliseconds kRefreshLimit{5000};

// An action that throws before returning a Future is treated like one whose Future fails.
Future<std::any> started(const std::function<Future<std::any>()>& action) {
  try {
    return action();
  } catch (...) {
    return Future<std::any>::error(std::current_exception());
  }
}

std::string timeoutLabel(const CloudRetryOptions& options) {
  return options.label + " " + std::to_string(options.timeout.count()) + "ms";
}

}  // namespace

// The engine is shared because copying a std::function copies what it captures; copies with their
// own engine would repeat the same draws.
JitterSource ordinaryJitterSource() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

Future<std::any> CloudRetry::retry(std::function<Future<std::any>()> action, CloudRetryOptions options) {
  milliseconds delay = kFirstDelay;
  bool refreshed = false;
  std::exception_ptr kept;
  for (int attempt = 1; attempt <= options.maxAttempts; ++attempt) {
    // A refused shop ends the call at once, with the scope's own message.
    if (options.storeId) co_await scope_.requireCloud(*options.storeId);
    std::optional<std::any> result;
    std::exception_ptr error;
    try {
      // A late result of an abandoned attempt is ignored by withTimeout.
      result = co_await withTimeout(scheduler_, started(action), options.timeout, timeoutLabel(options));
    } catch (...) {
      error = std::current_exception();
    }
    if (result) {
      // The shop may have lost its access while the attempt ran. This check is outside the try
      // block, so a refusal drops the result and is not retried.
      if (options.storeId) co_await scope_.requireCloud(*options.storeId);
      co_return std::move(*result);
    }
    kept = error;
    const Next next = co_await afterFailure(error, attempt, options, refreshed);
    if (next == Next::fail) std::rethrow_exception(error);
    if (next == Next::stop) break;
    if (next == Next::backOff) {
      co_await backOff(options, attempt, delay, error);
      // Before jitter the waits are 250, 500, 1000, 2000 and then 4000 ms; the default of three
      // attempts uses at most the first two.
      delay = std::min(delay * 2, kMaxDelay);
    }
  }
  if (kept) std::rethrow_exception(kept);
  // Reached only when maxAttempts is below one, since a failed attempt sets kept.
  throw StateError(options.label + " failed");
}

// The refreshed flag belongs to the caller's loop, so the single refresh holds across all attempts
// of one call.
Future<CloudRetry::Next> CloudRetry::afterFailure(const std::exception_ptr& error, int attempt,
                                                  const CloudRetryOptions& options, bool& refreshed) {
  const bool lastAttempt = attempt >= options.maxAttempts;
  if (isTimeoutError(error)) co_return lastAttempt ? Next::stop : Next::backOff;
  // No refresh is made on the last attempt, as no attempt would be left to use the new
  // credentials. The retry after a refresh counts towards maxAttempts but does not wait.
  if (isPermissionCloudError(error) && !refreshed && options.refreshAccess && !lastAttempt) {
    // Fresh credentials earn an immediate attempt; otherwise the caller
    // sees the permission error itself.
    const bool fresh = co_await refreshWithin(options.refreshAccess);
    if (!fresh) co_return Next::fail;
    refreshed = true;
    co_return Next::retryNow;
  }
  if (lastAttempt || !isTransientCloudError(error)) co_return Next::fail;
  co_return Next::backOff;
}

Future<bool> CloudRetry::refreshWithin(const std::function<Future<bool>()>& refresh) {
  try {
    co_return co_await withTimeout(scheduler_, refresh(), kRefreshLimit, "refreshCloudAccess");
  } catch (...) {
    co_return false;
  }
}

Future<void> CloudRetry::backOff(const CloudRetryOptions& options, int attempt, milliseconds delay,
                                 const std::exception_ptr& error) {
  logger_.debug(options.label + " retry " + std::to_string(attempt) + "/" + std::to_string(options.maxAttempts) +
                " after " + std::to_string(delay.count()) + "ms: " + safeCloudDiagnostic(errorText(error)));
  // A draw of 0.5 gives a factor of 0.75, so a 500 ms delay becomes 375 ms.
  const double factor = 0.5 + 0.5 * jitter_();
  return delayFor(scheduler_, milliseconds(std::llround(static_cast<double>(delay.count()) * factor)));
}

}  // namespace tamberlo
