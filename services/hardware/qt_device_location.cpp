/*
 * Gets position fixes from Qt's default source, which is created on first need and then reused by
 * serviceEnabled() and currentPosition(). Each currentPosition() call connects its own pair of
 * handlers, and whichever signal comes first settles that call's future.
 */
#include "services/hardware/qt_device_location.hpp"

#include <QGeoPositionInfoSource>
#include <stdexcept>

namespace tamberlo {

// Defined here because the header only forward-declares the source type, and unique_ptr needs the
// full type to delete it.
QtDeviceLocation::QtDeviceLocation() = default;
QtDeviceLocation::~QtDeviceLocation() = default;

QGeoPositionInfoSource* QtDeviceLocation::source() {
  // The flag also remembers a null result, so a device without a source is not searched again
  // during this object's life.
  if (!looked_) {
    looked_ = true;
    source_.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
  }
  return source_.get();
}

bool QtDeviceLocation::serviceEnabled() { return source() != nullptr; }

Future<LocationPermission> QtDeviceLocation::checkPermission() {
  return Future<LocationPermission>::value(LocationPermission::granted);
}

Future<LocationPermission> QtDeviceLocation::requestPermission() { return checkPermission(); }

Future<DevicePosition> QtDeviceLocation::currentPosition() {
  QGeoPositionInfoSource* from = source();
  if (!from) return Future<DevicePosition>::failed(std::runtime_error("no position source"));
  Promise<DevicePosition> fix;
  // Shared by both handlers, as deleteLater() acts only once the event loop runs and another
  // signal may arrive before that; the promise must be settled once.
  auto answered = std::make_shared<bool>(false);
  // Deleting this object drops both connections; as a child of the source it also goes when the
  // source does.
  auto* context = new QObject(from);
  QObject::connect(from, &QGeoPositionInfoSource::positionUpdated, context,
                   [fix, answered, context](const QGeoPositionInfo& info) {
                     if (*answered) return;
                     *answered = true;
                     fix.setValue(DevicePosition{info.coordinate().latitude(), info.coordinate().longitude()});
                     context->deleteLater();
                   });
  QObject::connect(from, &QGeoPositionInfoSource::errorOccurred, context,
                   [fix, answered, context](QGeoPositionInfoSource::Error error) {
                     if (*answered) return;
                     *answered = true;
                     fix.setException(std::make_exception_ptr(
                         std::runtime_error("position source error " + std::to_string(static_cast<int>(error)))));
                     context->deleteLater();
                   });
  // Requested after connecting, so an answer raised during the call itself is not missed.
  from->requestUpdate();
  return fix.future();
}

}  // namespace tamberlo
