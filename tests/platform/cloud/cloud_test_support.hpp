#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/async/future.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"

namespace tamberlo::cloud_test {

// Two tills over one in-memory embedded store, on virtual time.
struct CloudWorld {
  ManualScheduler scheduler;
  EmbeddedCloudStore store{scheduler};
  EmbeddedCloudClient till{store};
  EmbeddedCloudClient otherTill{store};

  // Runs the loop until nothing is due now and answers the future's value
  // (rethrowing its error); a future still pending fails the test.
  template <class T>
  T settle(const Future<T>& future) {
    scheduler.runUntilIdle();
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }

  // The code of the CloudException the future failed with; "" when it did
  // not fail that way.
  template <class T>
  std::string failureCode(const Future<T>& future) {
    scheduler.runUntilIdle();
    if (!future.isDone() || !future.hasError()) return "";
    try {
      std::rethrow_exception(future.exception());
    } catch (const CloudException& e) {
      return e.code();
    } catch (...) {
      return "";
    }
  }
};

}  // namespace tamberlo::cloud_test
