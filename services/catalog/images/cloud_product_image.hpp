#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/async/future.hpp"
#include "services/catalog/patches/product_patch_set.hpp"
#include "services/media/product_image_codec.hpp"

namespace tamberlo {

// One product photo as the cloud keeps it in its own document: its id binds
// the photo to its product (the same picture under two products has two
// ids). The document is shared read-only, so copies never diverge.
class CloudProductImage {
 public:
  static constexpr const char* kSchema = "product_image_v1";
  static constexpr size_t kMaxImageChars = 350000;
  static constexpr size_t kMaxThumbnailChars = 16000;

  CloudProductImage(std::string imageCloudId, ProductPatch document);

  const std::string& imageCloudId() const { return id_; }
  const ProductPatch& document() const { return *document_; }
  // Empty when the document lacks the text.
  std::string imageUrl() const;
  std::string thumbnailUrl() const;

  // The photo of a patch in its normal form, recompressed when too large for
  // the cloud, with its thumbnail and digests. FormatError for a product id
  // outside 1..200 characters, a malformed data URL or a media type other
  // than JPEG, PNG or WebP; StateError when it stays too large.
  static Future<CloudProductImage> prepare(ProductImageCodec& codec, std::string storeId, std::string productId,
                                           ProductPatch patch);
  // The document another device wrote under the prepared id, when it holds
  // the same photo of the same product; FormatError otherwise.
  static CloudProductImage fromExisting(std::string_view storeId, std::string_view productId,
                                        const CloudProductImage& prepared, const ProductPatch& existing);

  // The patch as it travels in the shop's patch document: the thumbnail
  // inline and the id of the full photo.
  ProductPatch catalogPatch(ProductPatch patch) const;

  static std::string idFor(std::string_view productId, std::string_view imageUrl);
  // SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal characters.
  static std::string hash(std::string_view text);

 private:
  std::string id_;
  std::shared_ptr<const ProductPatch> document_;
};

}  // namespace tamberlo
