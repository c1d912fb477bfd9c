#pragma once

#include <string>

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/transaction.hpp"
#include "services/catalog/images/cloud_product_image.hpp"
#include "services/catalog/images/product_image_memory.hpp"
#include "services/catalog/images/product_image_restore_engine.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/media/product_image_codec.hpp"

namespace tamberlo {

// The product photos of a shop's patches, each in a document of its own
// under the shop's patch document: uploaded once and never overwritten,
// restored into the patches of a pull. One per process: the photo memory
// it shares with its restore engine lives for the run.
class ProductImageCloudStore {
 public:
  ProductImageCloudStore(CloudSyncServices services, ProductImageCodec& codec);
  ProductImageCloudStore(const ProductImageCloudStore&) = delete;
  ProductImageCloudStore& operator=(const ProductImageCloudStore&) = delete;

  // Answered from memory when this run has already sent or read the photo;
  // an existing document is accepted when it matches and nothing is written.
  Future<CloudProductImage> upload(std::string storeId, std::string productId, ProductPatch patch);
  Future<ProductPatchSet> restore(std::string storeId, ProductPatchSet cloud, ProductPatchSet device);

  // The photo work of the patch store's pushes and pulls.
  ProductPatchPhotos patchPhotos();

  CollectionPath images(std::string_view storeId) const;

 private:
  Future<CloudProductImage> send(std::string storeId, std::string productId, CloudProductImage prepared);
  Future<CloudValue> sendTransaction(Transaction& transaction, std::string storeId, std::string productId,
                                     CloudProductImage prepared,
                                     std::shared_ptr<std::optional<CloudProductImage>> sent);
  Future<std::optional<ProductPatch>> readImage(std::string storeId, std::string imageCloudId);
  Future<std::vector<std::pair<std::string, ProductPatch>>> findImages(std::string storeId, std::string productId,
                                                                       std::string thumbnailHash);

  CloudSyncServices services_;
  ProductImageCodec& codec_;
  ProductImageMemory acknowledged_;
  ProductImageRestoreEngine restoreEngine_;
};

}  // namespace tamberlo
