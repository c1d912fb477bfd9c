/*
 * Checks the arithmetic of a crop frame with fixed numbers and no widgets. A crop is held as
 * fractions of the image from 0 to 1, while frames, pointer positions and drag distances are in
 * screen units, so many expected values come from converting one to the other. The drag tests pass
 * the crop as it was at the start together with the distance dragged.
 */
#include "ui/images/crop_frame_geometry.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Compares with a tolerance, since fractions such as 0.6 - 0.12 are not exact in floating point.
void expectCrop(const CropRect& actual, const CropRect& expected) {
  EXPECT_NEAR(actual.left, expected.left, 1e-9);
  EXPECT_NEAR(actual.top, expected.top, 1e-9);
  EXPECT_NEAR(actual.right, expected.right, 1e-9);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9);
}

TEST(CropFrameGeometry, SquareIsTheCentredShorterSide) {
  // The square is 300 wide, so (400 - 300) / 2 = 50 is cut from either side, and 50 / 400 = 0.125.
  expectCrop(CropFrameGeometry::square(400, 300), {0.125, 0, 0.875, 1});
  expectCrop(CropFrameGeometry::square(300, 400), {0, 0.125, 1, 0.875});
  expectCrop(CropFrameGeometry::square(500, 500), {0, 0, 1, 1});
}

TEST(CropFrameGeometry, ImageIsContainedAndCentred) {
  EXPECT_EQ(CropFrameGeometry::containRect({400, 300}, {0, 0, 800, 300}), QRectF(200, 0, 400, 300));
  // The width is the tighter limit: 200 / 400 = 0.5 scales the image to 200 × 150, and the top is
  // 10 + (600 - 150) / 2 = 235.
  EXPECT_EQ(CropFrameGeometry::containRect({400, 300}, {10, 10, 200, 600}), QRectF(10, 235, 200, 150));
  EXPECT_EQ(CropFrameGeometry::frameOnScreen({0, 0, 400, 300}, {0.125, 0, 0.875, 1}), QRectF(50, 0, 300, 300));
}

TEST(CropFrameGeometry, HandleByDistanceToTheCorners) {
  const QRectF frame(100, 100, 200, 200);
  struct Case {
    QPointF at;
    std::optional<int> handle;
  };
  // Corners are numbered clockwise from the top left and reach just under 30: 29 away is a handle,
  // 30 is a move. The top edge still counts as inside the frame, the bottom edge does not.
  for (const Case& c : {Case{{129, 100}, 0}, Case{{130, 100}, CropFrameGeometry::kMove}, Case{{300, 129}, 1},
                        Case{{280, 280}, 2}, Case{{101, 299}, 3}, Case{{200, 200}, CropFrameGeometry::kMove},
                        Case{{50, 200}, std::nullopt}, Case{{200, 300}, std::nullopt}}) {
    EXPECT_EQ(CropFrameGeometry::handleAt(frame, c.at), c.handle) << c.at.x() << "," << c.at.y();
  }
  // A tiny frame: both top corners equally near, the earlier wins.
  EXPECT_EQ(CropFrameGeometry::handleAt(QRectF(0, 0, 10, 10), {5, 0}), 0);
}

TEST(CropFrameGeometry, MovingStopsAtTheEdgesWithTheSizeKept) {
  const QRectF rect(0, 0, 100, 100);
  const CropRect start{0.2, 0.2, 0.6, 0.6};
  // A drag of 100 over a width of 100 would move the frame by 1.0, but only 0.4 is free to the
  // right of 0.6.
  expectCrop(CropFrameGeometry::dragUpdate(CropFrameGeometry::kMove, start, rect, {100, 0}), {0.6, 0.2, 1, 0.6});
  expectCrop(CropFrameGeometry::dragUpdate(CropFrameGeometry::kMove, start, rect, {-100, -100}), {0, 0, 0.4, 0.4});
  expectCrop(CropFrameGeometry::dragUpdate(CropFrameGeometry::kMove, start, rect, {10, 5}), {0.3, 0.25, 0.7, 0.65});
}

TEST(CropFrameGeometry, CornersStopAtTheMinimumInsteadOfFlipping) {
  const QRectF rect(0, 0, 400, 400);
  const CropRect start{0.2, 0.2, 0.6, 0.6};
  // The minimum of 48 pixels is 48 / 400 = 0.12 of the image, so the left edge stops at 0.6 - 0.12
  // = 0.48.
  expectCrop(CropFrameGeometry::dragUpdate(0, start, rect, {400, 400}), {0.48, 0.48, 0.6, 0.6});
  expectCrop(CropFrameGeometry::dragUpdate(2, start, rect, {-400, -400}), {0.2, 0.2, 0.32, 0.32});
  expectCrop(CropFrameGeometry::dragUpdate(1, start, rect, {400, -400}), {0.2, 0, 1, 0.6});
  expectCrop(CropFrameGeometry::dragUpdate(3, start, rect, {-40, 40}), {0.1, 0.2, 0.6, 0.7});
  // Already below 48 pixels: it may not shrink further, but may grow.
  const CropRect tiny{0.5, 0.5, 0.55, 0.55};
  expectCrop(CropFrameGeometry::dragUpdate(0, tiny, rect, {100, 100}), tiny);
  expectCrop(CropFrameGeometry::dragUpdate(0, tiny, rect, {-40, -40}), {0.4, 0.4, 0.55, 0.55});
}

}  // namespace
}  // namespace tamberlo
