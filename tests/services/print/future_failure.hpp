#pragma once
// What a finished future failed with, as the user would read it.
#include <exception>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo::testing {

template <class T>
std::string futureFailure(const Future<T>& future) {
  if (!future.isDone()) return "still waiting";
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown";
}

}  // namespace tamberlo::testing
