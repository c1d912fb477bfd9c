#pragma once

#include "platform/async/future.hpp"

namespace tamberlo {

enum class LocationPermission { granted, denied, deniedForever };

struct DevicePosition {
  double lat = 0;
  double lng = 0;
};

// The device's own position, as the delivery map asks for it. A device
// without a position source reads as the service being off.
class DeviceLocation {
 public:
  virtual ~DeviceLocation() = default;
  virtual bool serviceEnabled() = 0;
  virtual Future<LocationPermission> checkPermission() = 0;
  virtual Future<LocationPermission> requestPermission() = 0;
  // One fix; the caller sets the time-out.
  virtual Future<DevicePosition> currentPosition() = 0;
};

}  // namespace tamberlo
