#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// Runs the jobs four at a time: the four of a group run together and the
// next group starts when all of them have ended. The results come in the
// jobs' order; the first failure fails the whole once its group has ended.
template <class T>
Future<std::vector<T>> inGroupsOfFour(std::vector<std::function<Future<T>()>> jobs) {
  constexpr size_t kGroup = 4;
  std::vector<T> results;
  results.reserve(jobs.size());
  for (size_t start = 0; start < jobs.size(); start += kGroup) {
    std::vector<Future<T>> group;
    for (size_t i = start; i < std::min(jobs.size(), start + kGroup); ++i) {
      try {
        group.push_back(jobs[i]());
      } catch (...) {
        group.push_back(Future<T>::error(std::current_exception()));
      }
    }
    std::exception_ptr failure;
    for (Future<T>& running : group) {
      try {
        results.push_back(co_await running);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }
  co_return results;
}

}  // namespace tamberlo
