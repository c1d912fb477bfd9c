#pragma once

#include <memory>

#include "services/hardware/device_location.hpp"

class QGeoPositionInfoSource;

namespace tamberlo {

// The device location over Qt Positioning's default source (GeoClue on a
// Linux desktop). A desktop asks no permission of its own: it reads as
// granted, and a refusal of the source comes back as a failed fix.
class QtDeviceLocation : public DeviceLocation {
 public:
  QtDeviceLocation();
  ~QtDeviceLocation() override;

  bool serviceEnabled() override;
  Future<LocationPermission> checkPermission() override;
  Future<LocationPermission> requestPermission() override;
  Future<DevicePosition> currentPosition() override;

 private:
  QGeoPositionInfoSource* source();

  std::unique_ptr<QGeoPositionInfoSource> source_;
  bool looked_ = false;
};

}  // namespace tamberlo
