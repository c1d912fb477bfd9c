#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/hardware/device_location.hpp"

namespace tamberlo::testing {

// A device location that answers as the test says; a fix that is not given
// stays pending, its promise kept here.
struct FakeDeviceLocation : DeviceLocation {
  bool enabled = true;
  LocationPermission permission = LocationPermission::granted;
  LocationPermission afterRequest = LocationPermission::granted;
  std::optional<DevicePosition> fix;
  std::optional<std::string> failure;  // the fix fails with this
  int requests = 0;
  int fixesAsked = 0;
  std::vector<Promise<DevicePosition>> waiting;

  bool serviceEnabled() override { return enabled; }
  Future<LocationPermission> checkPermission() override { return Future<LocationPermission>::value(permission); }
  Future<LocationPermission> requestPermission() override {
    ++requests;
    return Future<LocationPermission>::value(afterRequest);
  }
  Future<DevicePosition> currentPosition() override {
    ++fixesAsked;
    if (failure) return Future<DevicePosition>::failed(std::runtime_error(*failure));
    if (fix) return Future<DevicePosition>::value(*fix);
    waiting.emplace_back();
    return waiting.back().future();
  }
};

}  // namespace tamberlo::testing
