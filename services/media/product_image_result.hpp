#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamberlo {

using ImageBytes = std::vector<std::uint8_t>;

// A compressed picture: an upright, opaque JPEG and its data URL.
struct ProductImageResult {
  ImageBytes bytes;
  std::string dataUrl;  // "data:image/jpeg;base64," + Base64 of bytes

  size_t byteCount() const { return bytes.size(); }
  bool operator==(const ProductImageResult&) const = default;
};

}  // namespace tamberlo
