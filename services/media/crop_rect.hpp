#pragma once

#include <cmath>

namespace tamberlo {

// A crop as fractions of the picture: 0 is the left or top edge, 1 the right
// or bottom edge.
struct CropRect {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;

  bool isValid() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom) && left >= 0 &&
           top >= 0 && right <= 1 && bottom <= 1 && right - left > 0 && bottom - top > 0;
  }
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool operator==(const CropRect&) const = default;
};

}  // namespace tamberlo
