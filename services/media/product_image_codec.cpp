/*
 * Moves the pipeline's blocking picture work off the loop and adds a second attempt where the
 * first ends in a StateError. Input bytes go into a shared immutable buffer that each worker's
 * lambda holds, so both attempts can read them after the caller has returned. compress falls back
 * to a PNG made by decodeToPngForFallback, while prepareCrop falls back to compress itself, which
 * carries its own fallback. crop makes a single attempt.
 */
#include "services/media/product_image_codec.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

namespace pipeline = product_image_pipeline;

Future<ProductImageResult> ProductImageCodec::compress(ImageBytes bytes, int maxDimension, int targetBytes) {
  if (bytes.empty()) return Future<ProductImageResult>::failed(StateError("ไม่มีข้อมูลรูป"));
  return compressWithFallback(std::make_shared<const ImageBytes>(std::move(bytes)), maxDimension, targetBytes);
}

namespace {

// The first attempt's result; after a StateError, the fallback's. Other
// errors reach the caller unchanged.
template <class T>
Future<T> orAfterStateError(Future<T> first, std::function<Future<T>()> fallback) {
  Promise<T> out;
  first.onComplete([out, fallback](const Future<T>& done) {
    if (!done.hasError()) {
      done.forwardTo(out);
      return;
    }
    try {
      // The future holds only an exception_ptr, so rethrowing is how its type is told apart.
      std::rethrow_exception(done.exception());
    } catch (const StateError&) {
      // From here the fallback alone decides the outcome; if it fails too, the caller sees its
      // error and not the first one.
      fallback().forwardTo(out);
    } catch (...) {
      out.setException(std::current_exception());
    }
  });
  return out.future();
}

}  // namespace

Future<ProductImageResult> ProductImageCodec::compressWithFallback(std::shared_ptr<const ImageBytes> bytes,
                                                                   int maxDimension, int targetBytes) {
  // The lambdas below take the scheduler itself and not `this`, so the second attempt does not
  // need the codec.
  Scheduler& scheduler = scheduler_;
  auto first = runInBackground(
      scheduler, [bytes, maxDimension, targetBytes] { return pipeline::compress(*bytes, maxDimension, targetBytes); });
  // A format the first decoder cannot read, or a picture that stays too
  // large: try once more from the second decoder's PNG.
  return orAfterStateError<ProductImageResult>(first, [&scheduler, bytes, maxDimension, targetBytes] {
    return runInBackground(scheduler, [bytes, maxDimension, targetBytes] {
      return pipeline::compress(pipeline::decodeToPngForFallback(*bytes, maxDimension), maxDimension, targetBytes);
    });
  });
}

Future<std::optional<ProductImageResult>> ProductImageCodec::pick(ImagePicker& picker, ImageSource source) {
  // The picker is used only before pick returns; the coroutine receives the future by value and
  // keeps no reference to the picker.
  return compressPicked(picker.pickImage(source, ImagePickRequest{}));
}

Future<std::optional<ProductImageResult>> ProductImageCodec::compressPicked(Future<std::optional<ImageBytes>> picked) {
  std::optional<ImageBytes> bytes = co_await picked;
  if (!bytes) co_return std::optional<ProductImageResult>();
  co_return std::optional<ProductImageResult>(co_await compress(std::move(*bytes)));
}

Future<PreparedCropImage> ProductImageCodec::prepareCrop(ImageBytes bytes) {
  return prepareWithFallback(std::make_shared<const ImageBytes>(std::move(bytes)));
}

Future<PreparedCropImage> ProductImageCodec::prepareWithFallback(std::shared_ptr<const ImageBytes> bytes) {
  Scheduler& scheduler = scheduler_;
  auto first = runInBackground(scheduler, [bytes] { return pipeline::prepareCrop(*bytes); });
  return orAfterStateError<PreparedCropImage>(first, [this, &scheduler, bytes] {
    // Goes through `this`, so the codec must outlive a running prepareCrop. The result is a JPEG
    // already flattened onto white, which the pipeline then turns into the PNG for the crop page.
    return compress(*bytes, pipeline::kCropMaxDimension).then([&scheduler](const ProductImageResult& smaller) {
      // `smaller` is only a reference to the finished result, so the worker gets its own copy of
      // the bytes.
      auto jpeg = std::make_shared<const ImageBytes>(smaller.bytes);
      return runInBackground(scheduler, [jpeg] { return pipeline::prepareCrop(*jpeg); });
    });
  });
}

Future<ProductImageResult> ProductImageCodec::crop(ImageBytes bytes, CropRect rect) {
  if (!rect.isValid()) return Future<ProductImageResult>::failed(InvalidArgumentError("กรอบครอบรูปไม่ถูกต้อง"));
  auto shared = std::make_shared<const ImageBytes>(std::move(bytes));
  return runInBackground(scheduler_, [shared, rect] { return pipeline::crop(*shared, rect); });
}

}  // namespace tamberlo
