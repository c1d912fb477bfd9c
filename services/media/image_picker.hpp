#pragma once

#include <optional>

#include "platform/async/future.hpp"
#include "services/media/product_image_result.hpp"

namespace tamberlo {

enum class ImageSource { camera, gallery };

// What the codec asks of the picker: a bounded picture.
struct ImagePickRequest {
  int maxWidth = 1280;
  int maxHeight = 1280;
  int quality = 85;
};

// The platform's image picker; none when the user cancels.
class ImagePicker {
 public:
  virtual ~ImagePicker() = default;
  virtual Future<std::optional<ImageBytes>> pickImage(ImageSource source, const ImagePickRequest& request) = 0;
};

}  // namespace tamberlo
