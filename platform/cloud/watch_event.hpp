#pragma once

#include <utility>
#include <variant>

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

// One event of a watch: a state, or an error. An error ends nothing by
// itself; the watch goes on until its subscription is cancelled.
template <class T>
class WatchEvent {
 public:
  static WatchEvent ofValue(T value) { return WatchEvent(std::move(value)); }
  static WatchEvent ofError(CloudException error) { return WatchEvent(std::move(error)); }

  bool isError() const { return std::holds_alternative<CloudException>(event_); }
  const T& value() const { return std::get<T>(event_); }
  const CloudException& error() const { return std::get<CloudException>(event_); }

 private:
  explicit WatchEvent(T value) : event_(std::move(value)) {}
  explicit WatchEvent(CloudException error) : event_(std::move(error)) {}

  std::variant<T, CloudException> event_;
};

}  // namespace tamberlo
