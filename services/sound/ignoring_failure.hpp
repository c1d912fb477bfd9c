#pragma once

#include <exception>

#include "platform/async/future.hpp"

namespace tamberlo {

// Runs a device call whose failure, thrown or reported, does not matter.
template <class Call>
Future<void> ignoringFailure(Call call) {
  try {
    return call().onError([](std::exception_ptr) {});
  } catch (...) {
    return Future<void>::done();
  }
}

}  // namespace tamberlo
