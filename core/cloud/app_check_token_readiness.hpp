#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/cloud/single_flight.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

struct AppCheckTokenReadinessResult {
  bool ok = false;
  // "app-check/ok", "app-check/missing-token", "app-check/timeout" or a code
  // from safeAppCheckFailureCode.
  std::string code;

  bool operator==(const AppCheckTokenReadinessResult&) const = default;
};

// The known App Check failure code with the "app-check/" prefix, or
// "app-check/unknown". A leading "app-check/" or "appCheck/" is dropped once.
std::string safeAppCheckFailureCode(const std::optional<std::string>& code);

// Whether a usable App Check token can be had: one fetch at a time, shared
// by concurrent callers, bounded by a time-out. Never fails.
class AppCheckTokenReadiness {
 public:
  using Fetch = std::function<Future<std::optional<std::string>>(bool forceRefresh)>;
  using ErrorCodeOf = std::function<std::optional<std::string>(const std::exception_ptr&)>;

  AppCheckTokenReadiness(Scheduler& scheduler, Fetch fetch, ErrorCodeOf errorCodeOf,
                         std::chrono::milliseconds timeout = std::chrono::seconds(4))
      : scheduler_(scheduler), fetch_(std::move(fetch)), errorCodeOf_(std::move(errorCodeOf)), timeout_(timeout) {}

  Future<AppCheckTokenReadinessResult> check(bool forceRefresh);

 private:
  Future<AppCheckTokenReadinessResult> runCheck(bool forceRefresh);
  std::string failureCode(const std::exception_ptr& error) const;

  Scheduler& scheduler_;
  Fetch fetch_;
  ErrorCodeOf errorCodeOf_;
  std::chrono::milliseconds timeout_;
  SingleFlight<AppCheckTokenReadinessResult> flight_;
};

}  // namespace tamberlo
