#pragma once

#include "services/media/crop_rect.hpp"
#include "services/media/product_image_result.hpp"

// The codec's synchronous steps. Each runs inside a worker thread; they share
// nothing and touch no state outside their arguments.
namespace tamberlo::product_image_pipeline {

inline constexpr int kDefaultMaxDimension = 720;
inline constexpr int kDefaultTargetBytes = 112640;
inline constexpr int kCropMaxDimension = 1280;
inline constexpr int kHardCeilingBytes = 204800;
inline constexpr int kSmallestShrinkableSide = 65;

inline constexpr const char* kUnreadable = "อ่านไฟล์รูปไม่ได้";

// A picture made upright for the crop page, as PNG.
struct PreparedCrop {
  ImageBytes png;
  int width = 0;
  int height = 0;
};

// Decode, make upright, bound the longer side, flatten onto white and encode
// as JPEG within the budget where it can. Throws StateError.
ProductImageResult compress(const ImageBytes& bytes, int maxDimension, int targetBytes);

// The upright picture, its longer side at most 1280, as PNG. Throws StateError.
PreparedCrop prepareCrop(const ImageBytes& bytes);

// Cuts the fractions out of the upright picture (at least one pixel each way)
// and compresses the cut with the default budget. Throws StateError.
ProductImageResult crop(const ImageBytes& bytes, const CropRect& rect);

// The second decoder tried after a state error: the first frame, no wider
// than maxDimension, as PNG. Throws StateError.
ImageBytes decodeToPngForFallback(const ImageBytes& bytes, int maxDimension);

}  // namespace tamberlo::product_image_pipeline
