/*
 * Converts between latitude and longitude and pixels of a square world whose y grows southwards
 * from the northern limit. pointAt undoes worldPixel within the latitude limits, and tileOf builds
 * on worldPixel.
 */
#include "ui/map/web_mercator.hpp"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamberlo::web_mercator {
namespace {

double worldSize(double zoom) { return kTileSize * std::pow(2.0, zoom); }

}  // namespace

QPointF worldPixel(const GeoPoint& point, double zoom) {
  const double size = worldSize(zoom);
  // Near the poles tan and 1 / cos grow without bound; the clamp keeps y between about 0 and the
  // world's size.
  const double lat = std::clamp(point.lat, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
  const double x = (point.lng + 180) / 360 * size;
  const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * size;
  return {x, y};
}

GeoPoint pointAt(const QPointF& pixel, double zoom) {
  const double size = worldSize(zoom);
  const double lng = pixel.x() / size * 360 - 180;
  const double n = std::numbers::pi * (1 - 2 * pixel.y() / size);
  const double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
  return {lat, lng};
}

QPoint tileOf(const GeoPoint& point, int zoom) {
  const QPointF pixel = worldPixel(point, zoom);
  // At zoom 1, latitude 0 and longitude 0 give pixel (256, 256) and tile (1, 1). Floor, unlike a
  // bare cast, puts pixel -10 in tile -1.
  return {static_cast<int>(std::floor(pixel.x() / kTileSize)), static_cast<int>(std::floor(pixel.y() / kTileSize))};
}

}  // namespace tamberlo::web_mercator
