#pragma once

#include <optional>

#include "platform/async/future.hpp"
#include "services/media/crop_rect.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_pipeline.hpp"
#include "services/media/product_image_result.hpp"

namespace tamberlo {

using PreparedCropImage = product_image_pipeline::PreparedCrop;

// Turns pictures the user supplies into small upright JPEGs, and prepares and
// performs the square crop. Every decode, resize and encode runs on a worker
// thread of its own; results come back on the loop. Virtual so that a page's
// test can stand in for it.
class ProductImageCodec {
 public:
  explicit ProductImageCodec(Scheduler& scheduler) : scheduler_(scheduler) {}
  virtual ~ProductImageCodec() = default;

  // Fails with StateError "ไม่มีข้อมูลรูป" for no bytes, without a worker.
  virtual Future<ProductImageResult> compress(ImageBytes bytes,
                                              int maxDimension = product_image_pipeline::kDefaultMaxDimension,
                                              int targetBytes = product_image_pipeline::kDefaultTargetBytes);
  // None when the user cancels the picker.
  Future<std::optional<ProductImageResult>> pick(ImagePicker& picker, ImageSource source);
  virtual Future<PreparedCropImage> prepareCrop(ImageBytes bytes);
  // Fails with InvalidArgumentError "กรอบครอบรูปไม่ถูกต้อง" for a rectangle
  // outside the picture, before any work starts.
  virtual Future<ProductImageResult> crop(ImageBytes bytes, CropRect rect);

 private:
  Future<ProductImageResult> compressWithFallback(std::shared_ptr<const ImageBytes> bytes, int maxDimension,
                                                  int targetBytes);
  Future<PreparedCropImage> prepareWithFallback(std::shared_ptr<const ImageBytes> bytes);
  Future<std::optional<ProductImageResult>> compressPicked(Future<std::optional<ImageBytes>> picked);

  Scheduler& scheduler_;
};

}  // namespace tamberlo
