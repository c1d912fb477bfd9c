#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "services/catalog/images/cloud_product_image.hpp"
#include "services/catalog/images/product_image_memory.hpp"
#include "services/catalog/patches/product_patch_set.hpp"

namespace tamberlo {

// How the engine reaches the shop's photo documents, always on the server.
struct ProductImageReads {
  // The document's fields, or none when it does not exist.
  std::function<Future<std::optional<ProductPatch>>(std::string storeId, std::string imageCloudId)> read;
  // The documents of a product whose thumbnail has this digest: (id, fields).
  std::function<Future<std::vector<std::pair<std::string, ProductPatch>>>(std::string storeId, std::string productId,
                                                                          std::string thumbnailHash)>
      find;
};

// Puts the full photos back into the patches of a pull: from the device when
// it holds the same photo, from the photo memory, else from the cloud, each
// checked against its id, digests and thumbnail. A photo that is missing or
// does not match fails the whole restore.
class ProductImageRestoreEngine {
 public:
  ProductImageRestoreEngine(ProductImageReads reads, CloudRetry& retry, std::function<Future<bool>()> refreshAccess,
                            AccountDeletionLocalFence& fence, ProductImageMemory& memory)
      : reads_(std::move(reads)),
        retry_(retry),
        refreshAccess_(std::move(refreshAccess)),
        fence_(fence),
        memory_(memory) {}
  ProductImageRestoreEngine(const ProductImageRestoreEngine&) = delete;
  ProductImageRestoreEngine& operator=(const ProductImageRestoreEngine&) = delete;

  Future<ProductPatchSet> restore(std::string storeId, ProductPatchSet cloud, ProductPatchSet device);

  // The photo under `imageCloudId`, when it is this product's photo of this
  // shop with the expected thumbnail; FormatError otherwise.
  static CloudProductImage validate(std::string_view storeId, std::string_view productId, std::string_view imageCloudId,
                                    std::string_view expectedThumbnail, const std::optional<CloudProductImage>& photo);

 private:
  Future<ProductPatch> restoreById(std::string storeId, std::string productId, ProductPatch patch,
                                   std::optional<std::string> devicePhoto);
  Future<ProductPatch> restoreLegacy(std::string storeId, std::string productId, ProductPatch patch);
  // Concurrent reads of one photo share one cloud read.
  Future<std::optional<CloudProductImage>> readOriginal(std::string storeId, std::string imageCloudId);
  Future<std::optional<CloudProductImage>> readOnce(std::string storeId, std::string imageCloudId);
  void requireUnfenced(const std::string& storeId) const;

  ProductImageReads reads_;
  CloudRetry& retry_;
  std::function<Future<bool>()> refreshAccess_;
  AccountDeletionLocalFence& fence_;
  ProductImageMemory& memory_;
  struct RunningRead {
    uint64_t id = 0;
    Future<std::optional<CloudProductImage>> result;
  };
  std::unordered_map<std::string, RunningRead> inFlight_;
  uint64_t readCount_ = 0;
};

}  // namespace tamberlo
