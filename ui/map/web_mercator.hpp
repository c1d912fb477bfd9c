#pragma once

#include <QPointF>

namespace tamberlo {

struct GeoPoint {
  double lat = 0;
  double lng = 0;
  bool operator==(const GeoPoint&) const = default;
};

// Web Mercator on 256-pixel tiles: a point's place in the world's pixels at
// a zoom level (the world is 256 × 2^zoom pixels wide), and back.
namespace web_mercator {

inline constexpr int kTileSize = 256;
inline constexpr double kMaxLatitude = 85.05112878;

QPointF worldPixel(const GeoPoint& point, double zoom);
GeoPoint pointAt(const QPointF& worldPixel, double zoom);
// The tile holding the point at a whole zoom: x and y of "{z}/{x}/{y}".
QPoint tileOf(const GeoPoint& point, int zoom);

}  // namespace web_mercator
}  // namespace tamberlo
