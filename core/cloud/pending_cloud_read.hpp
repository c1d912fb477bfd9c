#pragma once

#include <functional>

#include "core/cloud/single_flight.hpp"

namespace tamberlo {

// Lets a retried read join the read still running instead of issuing a
// second one: pass call() to CloudRetry::call as the action, so an attempt
// that timed out leaves its read running and the next attempt waits for it.
template <class T>
class PendingCloudRead {
 public:
  explicit PendingCloudRead(std::function<Future<T>()> read) : read_(std::move(read)) {}

  Future<T> call() { return flight_.run(read_); }

 private:
  std::function<Future<T>()> read_;
  SingleFlight<T> flight_;
};

}  // namespace tamberlo
