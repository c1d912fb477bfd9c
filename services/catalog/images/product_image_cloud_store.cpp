/*
 * Sends product photos to a shop's image collection and reads them back for restoring. An upload
 * looks in the memory of acknowledged photos first, then prepares the photo, sends it in a
 * transaction and remembers the outcome. That same memory is handed to the restore engine, which
 * reaches the cloud through the two read callbacks given to it. Pushing and restoring are offered
 * to the patch sync as a pair of functions, and both normalize the shop id before using it.
 */
#include "services/catalog/images/product_image_cloud_store.hpp"

#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/query.hpp"
#include "services/catalog/images/prepare_product_image_patches.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

namespace {

std::string imageUrlOf(const ProductPatch& patch) {
  auto found = patch.find("imageUrl");
  return found != patch.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// The engine's callbacks hold this object's address, so the store must stay in place for as long
// as a restore can run.
ProductImageCloudStore::ProductImageCloudStore(CloudSyncServices services, ProductImageCodec& codec)
    : services_(services),
      codec_(codec),
      acknowledged_(services.fence),
      restoreEngine_(
          ProductImageReads{.read = [this](std::string storeId, std::string id) { return readImage(storeId, id); },
                            .find = [this](std::string storeId, std::string productId,
                                           std::string digest) { return findImages(storeId, productId, digest); }},
          services.retry, [this] { return services_.refreshCloudAccess(); }, services.fence, acknowledged_) {}

// Shop "s1" keeps its photos under shopProductPatches/s1/images, one document for each image id.
CollectionPath ProductImageCloudStore::images(std::string_view storeId) const {
  return CollectionPath("shopProductPatches").doc(storeId).collection("images");
}

// The returned functions hold this store and must not be called after it is gone. The shop is
// captured by value because the uploads run after prepare has returned its future.
ProductPatchPhotos ProductImageCloudStore::patchPhotos() {
  return ProductPatchPhotos{
      .prepare =
          [this](std::string shop, ProductPatchSet local) {
            return prepareProductImagePatches(services_.scheduler, local,
                                              [this, shop](std::string productId, ProductPatch patch) {
                                                return upload(shop, std::move(productId), std::move(patch));
                                              });
          },
      .restore = [this](std::string shop, ProductPatchSet cloud,
                        ProductPatchSet localBefore) { return restore(std::move(shop), cloud, localBefore); }};
}

Future<CloudProductImage> ProductImageCloudStore::upload(std::string storeId, std::string productId,
                                                         ProductPatch patch) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  co_await services_.scope.requireCloud(shop);
  // Taken from the photo text as the patch spells it, before any rewriting, so a known photo is
  // found without compressing it again.
  const std::string sourceId = CloudProductImage::idFor(productId, imageUrlOf(patch));
  if (std::optional<CloudProductImage> known = acknowledged_.find(shop, sourceId)) co_return *known;
  const CloudProductImage prepared = co_await cloudSyncStep<CloudProductImage>(
      "เตรียมรูปสินค้า",
      [this, shop, productId, patch] { return CloudProductImage::prepare(codec_, shop, productId, patch); });
  const CloudProductImage sent = co_await cloudSyncStep<CloudProductImage>(
      "ส่งรูปสินค้า", [this, shop, productId, prepared] { return send(shop, productId, prepared); });
  // Asked again because the shop's state may have changed during the awaits; when this fails, the
  // photo is not remembered.
  co_await services_.fence.assertCloudWritable(shop);
  const CloudProductImage remembered = acknowledged_.remember(shop, sent);
  // Preparing may change the text: if photo A was shrunk to B, the document has B's id, and the
  // next upload of the same patch would look for A's. Remembering it under both lets that lookup
  // succeed.
  if (sourceId != remembered.imageCloudId()) acknowledged_.rememberAs(shop, sourceId, remembered);
  co_return remembered;
}

Future<CloudProductImage> ProductImageCloudStore::send(std::string storeId, std::string productId,
                                                       CloudProductImage prepared) {
  // The body may run more than once; its last run gives the answer.
  auto sent = std::make_shared<std::optional<CloudProductImage>>();
  co_await services_.retry.call(
      [this, storeId, productId, prepared, sent] {
        // Built inside the retried function, since each attempt moves its body away into the
        // transaction.
        TransactionBody body = [this, storeId, productId, prepared, sent](Transaction& transaction) {
          return sendTransaction(transaction, storeId, productId, prepared, sent);
        };
        return services_.cloud.documents.runTransaction(std::move(body));
      },
      {.label = "productImage.upload", .maxAttempts = 2, .refreshAccess = [this] {
         return services_.refreshCloudAccess();
       }});
  // Both ways through the body fill this before returning, so a transaction that succeeded has
  // left a value.
  co_return sent->value();
}

Future<CloudValue> ProductImageCloudStore::sendTransaction(Transaction& transaction, std::string storeId,
                                                           std::string productId, CloudProductImage prepared,
                                                           std::shared_ptr<std::optional<CloudProductImage>> sent) {
  // The path comes from the prepared id, which covers product and photo text, so the same photo of
  // the same product leads every device to the same document.
  const DocumentPath path = images(storeId).doc(prepared.imageCloudId());
  const DocumentSnapshot snapshot = co_await transaction.get(path);
  // A document under this id that does not match makes fromExisting throw, which leaves the stored
  // one as it was.
  if (snapshot.exists) {
    // Written once, never changed: another device's matching photo stands.
    *sent = CloudProductImage::fromExisting(storeId, productId, prepared, cloudMapToJson(snapshot.data));
    co_return CloudValue();
  }
  // Only the path that writes asks the fence, right before the write; accepting an existing photo
  // changes nothing in the cloud.
  co_await services_.fence.assertCloudWritable(storeId);
  transaction.set(path, cloudMapFromJson(prepared.document()));
  *sent = prepared;
  co_return CloudValue();
}

// The shop id is normalized as in upload, so both look up acknowledged photos under the same key.
Future<ProductPatchSet> ProductImageCloudStore::restore(std::string storeId, ProductPatchSet cloud,
                                                        ProductPatchSet device) {
  return restoreEngine_.restore(ShopCloudSync::normalizeStoreId(storeId), cloud, device);
}

// Asks the server for the document; one that does not exist is an empty answer, not an error.
Future<std::optional<ProductPatch>> ProductImageCloudStore::readImage(std::string storeId, std::string imageCloudId) {
  const DocumentSnapshot snapshot =
      co_await services_.cloud.documents.get(images(storeId).doc(imageCloudId), ReadSource::Server);
  if (!snapshot.exists) co_return std::optional<ProductPatch>();
  co_return std::optional<ProductPatch>(cloudMapToJson(snapshot.data));
}

// Finds photos by the hash prepare stored for the thumbnail, for when the image id is not at hand.
// Several may come back: the id depends on the full photo, so two full photos with an identical
// thumbnail are two documents. Each is paired with its document id.
Future<std::vector<std::pair<std::string, ProductPatch>>> ProductImageCloudStore::findImages(
    std::string storeId, std::string productId, std::string thumbnailHash) {
  const Query query = Query(images(storeId))
                          .where(FieldPath("productId"), FilterOp::Equal, CloudValue(productId))
                          .where(FieldPath("thumbnailHash"), FilterOp::Equal, CloudValue(thumbnailHash));
  const QuerySnapshot found = co_await services_.cloud.documents.query(query, ReadSource::Server);
  std::vector<std::pair<std::string, ProductPatch>> out;
  for (const DocumentSnapshot& doc : found.docs) out.emplace_back(doc.id(), cloudMapToJson(doc.data));
  co_return out;
}

}  // namespace tamberlo
