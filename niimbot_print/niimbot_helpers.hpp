#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <source_location>
#include <string>

#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

// Asks the operating system for the Bluetooth runtime permission: true only
// when it is granted (denied, restricted, limited, permanently denied and
// provisional are all false).
class PermissionsHelper {
 public:
  virtual ~PermissionsHelper() = default;
  virtual Future<bool> isBluetoothPermissionGranted() = 0;
};

// A platform with no Bluetooth runtime permission to grant: never granted.
class NoBluetoothPermissions : public PermissionsHelper {
 public:
  Future<bool> isBluetoothPermissionGranted() override { return Future<bool>::value(false); }
};

// Whether the Bluetooth adapter is on: true as soon as the adapter reports
// an on state, false when its states end first or the limit passes.
class BluetoothHelper {
 public:
  virtual ~BluetoothHelper() = default;
  virtual Future<bool> isBluetoothEnabled() = 0;
};

// The adapter's states as they arrive.
class BluetoothAdapterStates {
 public:
  virtual ~BluetoothAdapterStates() = default;
  // onState(true) for an on state; onError for a failure of the source.
  virtual Subscription listen(std::function<void(bool on)> onState, std::function<void()> onEnd,
                              std::function<void(std::exception_ptr)> onError) = 0;
};

// Waits at most 3 s of the scheduler's time for an on state; other errors of
// the source pass on.
class AdapterBluetoothHelper : public BluetoothHelper {
 public:
  AdapterBluetoothHelper(Scheduler& scheduler, std::shared_ptr<BluetoothAdapterStates> states)
      : scheduler_(scheduler), states_(std::move(states)) {}
  Future<bool> isBluetoothEnabled() override;

  static constexpr std::chrono::seconds kLimit{3};

 private:
  Scheduler& scheduler_;
  std::shared_ptr<BluetoothAdapterStates> states_;
};

// Debug lines of the plugin; logging never stops an operation.
class LogHelper {
 public:
  explicit LogHelper(Logger& logger, Scheduler& scheduler) : logger_(logger), scheduler_(scheduler) {}
  // "An error occurred when trying to " + method, with the error, under
  // the name of the code that met it.
  void error(const std::exception_ptr& error, const std::string& method,
             std::source_location caller = std::source_location::current());
  void error(const std::string& error, const std::string& method,
             std::source_location caller = std::source_location::current());
  // One entry with the time, the error and the caller's location as its name.
  void print(const std::string& message, const std::string& error,
             std::source_location caller = std::source_location::current());

 private:
  Logger& logger_;
  Scheduler& scheduler_;
};

}  // namespace tamberlo
