#pragma once

#include <chrono>
#include <optional>

#include "core/cloud/cloud_startup.hpp"
#include "core/cloud/single_flight.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_auth.hpp"

namespace tamberlo {

// Fresh cloud credentials for the whole process, at most one refresh at a
// time; an answer is reused for 20 s after a refresh completes. Pass
// refreshCloudAccess to CloudRetry for calls that may meet permission errors.
class CloudAccessRefresher {
 public:
  static constexpr std::chrono::milliseconds kReuseWindow{20000};
  static constexpr std::chrono::milliseconds kPartLimit{4000};

  CloudAccessRefresher(CloudStartup& startup, CloudAuth& auth, Scheduler& scheduler)
      : startup_(startup), auth_(auth), scheduler_(scheduler) {}

  // True when fresh App Check or identity credentials were obtained; false
  // without a cloud client or a signed-in user.
  Future<bool> refreshCloudAccess();

 private:
  Future<bool> refreshAndRemember();
  Future<bool> refreshExistingCredentials();
  Future<bool> refreshIdentity();
  Future<bool> withinPartLimit(Future<bool> part, const char* label);

  CloudStartup& startup_;
  CloudAuth& auth_;
  Scheduler& scheduler_;
  SingleFlight<bool> inFlight_;
  std::optional<std::chrono::milliseconds> lastRefreshAt_;
  bool lastResult_ = false;
};

}  // namespace tamberlo
