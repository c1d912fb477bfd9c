/*
 * Checks the conversion of latitude and longitude to map tiles and world pixels, against fixed
 * tiles and by a trip there and back.
 */
#include "ui/map/web_mercator.hpp"

#include <gtest/gtest.h>

#include <QPoint>

namespace tamberlo {
namespace {

TEST(WebMercatorTest, TilesAndPixelsFollowTheStandardFormula) {
  struct Case {
    GeoPoint at;
    int zoom;
    QPoint tile;
  };
  // Zoom 1 has 2 × 2 tiles that meet at 0, 0, and that corner belongs to tile 1, 1. Rows count
  // from the north, so at zoom 3 latitude -85 falls in the last row, 7.
  const Case cases[] = {{{0, 0}, 1, {1, 1}},
                        {{85, -179.9}, 3, {0, 0}},
                        {{-85, 179.9}, 3, {7, 7}},
                        // Bangkok at street zoom.
                        {{13.7649, 100.5383}, 14, {12767, 7559}}};
  for (const Case& c : cases) EXPECT_EQ(web_mercator::tileOf(c.at, c.zoom), c.tile) << c.at.lat << "," << c.at.lng;
  EXPECT_EQ(web_mercator::worldPixel({0, 0}, 0), QPointF(128, 128));
  for (const GeoPoint point : {GeoPoint{13.7465, 100.5348}, GeoPoint{-33.86, 151.2}}) {
    const GeoPoint back = web_mercator::pointAt(web_mercator::worldPixel(point, 17), 17);
    EXPECT_NEAR(back.lat, point.lat, 1e-9);
    EXPECT_NEAR(back.lng, point.lng, 1e-9);
  }
}

}  // namespace
}  // namespace tamberlo
