#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/async/future.hpp"

namespace tamberlo {

// A failure labelled with the step of a multi-step sync in which it
// happened, so the user reads which part failed and why.
class CloudSyncStepException : public std::runtime_error {
 public:
  CloudSyncStepException(std::string step, std::exception_ptr error);

  const std::string& step() const { return step_; }
  const std::exception_ptr& error() const { return error_; }

 private:
  std::string step_;
  std::exception_ptr error_;
};

// The action's result; a failure is labelled with `step` once: an error that
// already carries a step keeps the innermost one.
template <class T>
Future<T> cloudSyncStep(std::string step, std::function<Future<T>()> action) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await action();
      co_return;
    } else {
      co_return co_await action();
    }
  } catch (const CloudSyncStepException&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  throw CloudSyncStepException(std::move(step), failure);
}

}  // namespace tamberlo
