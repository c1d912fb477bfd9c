#pragma once

#include <optional>
#include <string>
#include <vector>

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

// One file of a several-image pick; no bytes when it could not be read.
struct PickedImageFile {
  std::string path;
  std::optional<ImageBytes> bytes;
};

// The platform's image picker; none when the user cancels.
class ImagePicker {
 public:
  virtual ~ImagePicker() = default;
  virtual Future<std::optional<ImageBytes>> pickImage(ImageSource source, const ImagePickRequest& request) = 0;
  // Up to `limit` gallery images in the order chosen; empty when the user
  // cancels. Fails where the platform picks only one.
  virtual Future<std::vector<PickedImageFile>> pickMultiImage(const ImagePickRequest& request, int limit);
};

}  // namespace tamberlo
