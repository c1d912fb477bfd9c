#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

struct CloudRetryOptions {
  std::string label = "cloud";
  int maxAttempts = 3;
  std::chrono::milliseconds timeout{12000};
  // When set, the shop must be allowed the cloud before and after each attempt.
  std::optional<std::string> storeId;
  // When set, a permission error refreshes the credentials once (callers
  // pass CloudAccessRefresher::refreshCloudAccess).
  std::function<Future<bool>()> refreshAccess;
};

// A uniform draw from [0, 1) for the back-off jitter.
using JitterSource = std::function<double()>;
// An ordinary (not secure) generator, seeded once.
JitterSource ordinaryJitterSource();

// The retry wrapper of every cloud call: each attempt is bounded by the
// time-out; time-outs and transient errors are tried again after a back-off
// of 250 ms doubling to 4 s with 50–100 % jitter; a permission error
// refreshes the credentials once. The call fails with the last attempt's own
// error. Each back-off writes one debug line with the error masked by
// safeCloudDiagnostic.
class CloudRetry {
 public:
  CloudRetry(Scheduler& scheduler, Logger& logger, LocalShopCloudScope& scope, JitterSource jitter)
      : scheduler_(scheduler), logger_(logger), scope_(scope), jitter_(std::move(jitter)) {}

  // `action` returns a Future and is called once per attempt.
  template <class F>
  auto call(F action, CloudRetryOptions options) -> decltype(action());

 private:
  enum class Next { retryNow, backOff, stop, fail };

  template <class T>
  static Future<std::any> asAny(Future<T> future);
  template <class T>
  static Future<T> fromAny(Future<std::any> future);

  Future<std::any> retry(std::function<Future<std::any>()> action, CloudRetryOptions options);
  Future<Next> afterFailure(const std::exception_ptr& error, int attempt, const CloudRetryOptions& options,
                            bool& refreshed);
  Future<bool> refreshWithin(const std::function<Future<bool>()>& refresh);
  Future<void> backOff(const CloudRetryOptions& options, int attempt, std::chrono::milliseconds delay,
                       const std::exception_ptr& error);

  Scheduler& scheduler_;
  Logger& logger_;
  LocalShopCloudScope& scope_;
  JitterSource jitter_;
};

template <class T>
Future<std::any> CloudRetry::asAny(Future<T> future) {
  if constexpr (std::is_void_v<T>) {
    co_await future;
    co_return std::any();
  } else {
    co_return std::any(co_await future);
  }
}

template <class T>
Future<T> CloudRetry::fromAny(Future<std::any> future) {
  if constexpr (std::is_void_v<T>) {
    co_await future;
  } else {
    co_return std::any_cast<T>(co_await future);
  }
}

template <class F>
auto CloudRetry::call(F action, CloudRetryOptions options) -> decltype(action()) {
  using T = typename decltype(action())::ValueType;
  auto erased = [action = std::move(action)]() mutable { return asAny<T>(action()); };
  return fromAny<T>(retry(std::move(erased), std::move(options)));
}

}  // namespace tamberlo
