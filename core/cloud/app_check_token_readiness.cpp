/*
 * Turns one token fetch into a plain answer with a short code. A check joins the fetch already
 * running or starts one, waits for it up to the time-out, and maps a token, a missing token or an
 * error to a result. Codes read from errors pass through a fixed list, so free text never reaches
 * the result.
 */
#include "core/cloud/app_check_token_readiness.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

namespace {

constexpr std::array<std::string_view, 16> kKnownCodes = {
    "already-initialized",
    "use-before-activation",
    "fetch-network-error",
    "fetch-parse-error",
    "fetch-status-error",
    "storage-open",
    "storage-get",
    "storage-set",
    "recaptcha-error",
    "initial-throttle",
    "throttled",
    "network-request-failed",
    "unsupported",
    "unimplemented",
    "internal",
    "unknown",
};

constexpr std::string_view kCodePrefix = "app-check/";
constexpr std::string_view kOtherCodePrefix = "appCheck/";

}  // namespace

// For example, "appCheck/throttled" loses its prefix, "throttled" is found in the list, and
// "app-check/throttled" is returned; a code outside the list gives "app-check/unknown".
std::string safeAppCheckFailureCode(const std::optional<std::string>& code) {
  if (!code) return "app-check/unknown";
  std::string_view rest = *code;
  if (rest.starts_with(kCodePrefix)) {
    rest.remove_prefix(kCodePrefix.size());
  } else if (rest.starts_with(kOtherCodePrefix)) {
    rest.remove_prefix(kOtherCodePrefix.size());
  }
  const bool known = std::find(kKnownCodes.begin(), kKnownCodes.end(), rest) != kKnownCodes.end();
  return std::string(kCodePrefix) + std::string(known ? rest : "unknown");
}

// A caller that joins a running check gets that run's answer, even when its own forceRefresh
// differs.
Future<AppCheckTokenReadinessResult> AppCheckTokenReadiness::check(bool forceRefresh) {
  return flight_.run([this, forceRefresh] { return runCheck(forceRefresh); });
}

Future<AppCheckTokenReadinessResult> AppCheckTokenReadiness::runCheck(bool forceRefresh) {
  std::exception_ptr error;
  try {
    Future<std::optional<std::string>> fetched;
    try {
      fetched = fetch_(forceRefresh);
    } catch (...) {
      fetched = Future<std::optional<std::string>>::error(std::current_exception());
    }
    const std::optional<std::string> token = co_await withTimeout(scheduler_, fetched, timeout_, "App Check token");
    // A token of nothing but whitespace counts as missing.
    if (token && !trimWhitespace(*token).empty()) co_return AppCheckTokenReadinessResult{true, "app-check/ok"};
    co_return AppCheckTokenReadinessResult{false, "app-check/missing-token"};
  } catch (...) {
    error = std::current_exception();
  }
  co_return AppCheckTokenReadinessResult{false, failureCode(error)};
}

std::string AppCheckTokenReadiness::failureCode(const std::exception_ptr& error) const {
  if (isTimeoutError(error)) return "app-check/timeout";
  std::optional<std::string> code;
  try {
    // The code reader is supplied from outside; if it throws, the code becomes "app-check/unknown"
    // and the check still answers.
    code = errorCodeOf_(error);
  } catch (...) {
    code = std::nullopt;
  }
  return safeAppCheckFailureCode(code);
}

}  // namespace tamberlo
