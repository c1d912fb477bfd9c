/*
 * Swaps the thumbnails in a pulled patch set for full photos. `restore` gives each patch that
 * needs one a job, runs the jobs through `inGroupsOfFour` and lays the answers over a copy of the
 * pulled set. A patch with a photo id goes to `restoreById`, an older one to `restoreLegacy`; both
 * pass stored photos through `validate` and keep the accepted one in the shared photo memory. The
 * fence is looked at before the jobs and again after them, since a shop can be fenced while they
 * wait for the cloud.
 */
#include "services/catalog/images/product_image_restore_engine.hpp"

#include <algorithm>

#include "core/shell_errors.hpp"
#include "platform/async/in_groups_of_four.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace {

constexpr const char* kIncomplete = "รูปสินค้ายังไม่ครบ กรุณาซิงค์ใหม่";

bool patchHasText(const ProductPatch& json, const char* key) {
  auto found = json.find(key);
  return found != json.end() && found->is_string();
}

// Missing and non-text values both read as empty, so a caller that must tell them from a real
// empty text asks `patchHasText` too, as `validate` does.
std::string patchTextAt(const ProductPatch& json, const char* key) {
  return patchHasText(json, key) ? json[key].get<std::string>() : std::string();
}

// A patch written before photos had documents of their own: its thumbnail
// inline and no photo id.
bool holdsLegacyThumbnail(const ProductPatch& patch) {
  if (!patchHasText(patch, "imageUrl")) return false;
  // The limit counts the whole data URL, prefix included; a longer one, or an ordinary link, is
  // left as pulled.
  const std::string& url = patch["imageUrl"].get_ref<const std::string&>();
  return url.starts_with("data:") && url.size() <= CloudProductImage::kMaxThumbnailChars;
}

}  // namespace

void ProductImageRestoreEngine::requireUnfenced(const std::string& storeId) const {
  if (fence_.isKnownFenced(storeId)) throw StateError("store_deleted");
}

Future<ProductPatchSet> ProductImageRestoreEngine::restore(std::string storeId, ProductPatchSet cloud,
                                                           ProductPatchSet device) {
  requireUnfenced(storeId);
  // `ids[i]` names the patch that `jobs[i]` restores: a patch without a job must enter neither
  // list, or later photos would land on the wrong products.
  std::vector<std::string> ids;
  std::vector<std::function<Future<ProductPatch>()>> jobs;
  for (const auto& [id, patch] : cloud) {
    if (patchArchivesProduct(patch)) continue;
    const std::string imageCloudId = patchTextAt(patch, "imageCloudId");
    if (!imageCloudId.empty()) {
      // Only a candidate: `restoreById` takes it when the id computed from it equals the patch's.
      std::optional<std::string> devicePhoto;
      if (const ProductPatch* own = device.find(id); own && patchHasText(*own, "imageUrl")) {
        devicePhoto = patchTextAt(*own, "imageUrl");
      }
      jobs.push_back([this, storeId, id, patch, devicePhoto] { return restoreById(storeId, id, patch, devicePhoto); });
    } else if (holdsLegacyThumbnail(patch)) {
      jobs.push_back([this, storeId, id, patch] { return restoreLegacy(storeId, id, patch); });
    } else {
      continue;
    }
    ids.push_back(id);
  }
  // One failed job throws here, before anything is assigned, so the caller never gets a partly
  // restored set.
  const std::vector<ProductPatch> restored = co_await inGroupsOfFour(std::move(jobs));
  requireUnfenced(storeId);
  ProductPatchSet out = cloud;
  for (size_t i = 0; i < ids.size(); ++i) out.assign(ids[i], restored[i]);
  co_return out;
}

// `imageUrl` comes in as the thumbnail and goes out as the full photo, so the thumbnail must reach
// `validate` before it is overwritten.
Future<ProductPatch> ProductImageRestoreEngine::restoreById(std::string storeId, std::string productId,
                                                            ProductPatch patch,
                                                            std::optional<std::string> devicePhoto) {
  const std::string imageCloudId = patchTextAt(patch, "imageCloudId");
  // The id is computed from the product and the photo itself, so equal ids settle it without a
  // cloud read.
  if (devicePhoto && CloudProductImage::idFor(productId, *devicePhoto) == imageCloudId) {
    // The device already holds this photo.
    patch["imageUrl"] = *devicePhoto;
    co_return patch;
  }
  std::optional<CloudProductImage> photo = memory_.find(storeId, imageCloudId);
  if (!photo) photo = co_await readOriginal(storeId, imageCloudId);
  // A photo from memory is checked as well, because this patch may expect another thumbnail; a
  // photo that was not found arrives as none and throws here.
  const CloudProductImage valid = validate(storeId, productId, imageCloudId, patchTextAt(patch, "imageUrl"), photo);
  patch["imageUrl"] = memory_.remember(storeId, valid).imageUrl();
  co_return patch;
}

// Looks the photo up by the digest of the inline thumbnail, as the patch has no id to read by.
// With no acceptable candidate the patch keeps its thumbnail and the restore goes on.
Future<ProductPatch> ProductImageRestoreEngine::restoreLegacy(std::string storeId, std::string productId,
                                                              ProductPatch patch) {
  const std::string thumbnail = patchTextAt(patch, "imageUrl");
  const std::string digest = CloudProductImage::hash(thumbnail);
  const std::vector<std::pair<std::string, ProductPatch>> candidates =
      co_await retry_.call([this, storeId, productId, digest] { return reads_.find(storeId, productId, digest); },
                           {.label = "productImage.legacyPreview", .maxAttempts = 2, .refreshAccess = refreshAccess_});
  std::vector<CloudProductImage> matching;
  for (const auto& [id, fields] : candidates) {
    // One bad candidate is passed over, unlike in `restoreById`, where it ends the restore; errors
    // other than FormatError still get out.
    try {
      matching.push_back(validate(storeId, productId, id, thumbnail, CloudProductImage(id, fields)));
    } catch (const FormatError&) {
    }
  }
  if (matching.empty()) co_return patch;
  // Equal times keep the server's order.
  std::stable_sort(matching.begin(), matching.end(), [](const CloudProductImage& a, const CloudProductImage& b) {
    // Later stamps come first. They are compared as text, and a document without one reads as
    // empty and sorts last.
    return patchTextAt(a.document(), "productUpdatedAt") > patchTextAt(b.document(), "productUpdatedAt");
  });
  const CloudProductImage kept = memory_.remember(storeId, matching.front());
  patch["imageUrl"] = kept.imageUrl();
  // With the id filled in, the patch now has the same fields as one that was pulled with a photo
  // id.
  patch["imageCloudId"] = kept.imageCloudId();
  co_return patch;
}

CloudProductImage ProductImageRestoreEngine::validate(std::string_view storeId, std::string_view productId,
                                                      std::string_view imageCloudId, std::string_view expectedThumbnail,
                                                      const std::optional<CloudProductImage>& photo) {
  if (!photo || photo->imageCloudId() != imageCloudId) throw FormatError(kIncomplete);
  const ProductPatch& document = photo->document();
  // The id and both digests are computed anew from the stored texts, not taken from the document's
  // word. The `patchHasText` tests matter where the expected value may be empty: with an empty
  // `expectedThumbnail`, a document lacking `thumbnailUrl` would otherwise read as empty and
  // match.
  const bool valid =
      document.is_object() && patchTextAt(document, "schema") == CloudProductImage::kSchema &&
      patchHasText(document, "storeId") && patchTextAt(document, "storeId") == storeId &&
      patchHasText(document, "productId") && patchTextAt(document, "productId") == productId &&
      patchHasText(document, "imageUrl") &&
      CloudProductImage::idFor(productId, patchTextAt(document, "imageUrl")) == imageCloudId &&
      CloudProductImage::hash(patchTextAt(document, "imageUrl")) == patchTextAt(document, "imageHash") &&
      patchHasText(document, "thumbnailUrl") && patchTextAt(document, "thumbnailUrl") == expectedThumbnail &&
      CloudProductImage::hash(patchTextAt(document, "thumbnailUrl")) == patchTextAt(document, "thumbnailHash");
  if (!valid) throw FormatError(kIncomplete);
  return CloudProductImage(std::string(imageCloudId), document);
}

Future<std::optional<CloudProductImage>> ProductImageRestoreEngine::readOriginal(std::string storeId,
                                                                                 std::string imageCloudId) {
  const std::string key = storeId + "/" + imageCloudId;
  // A caller that joins a running read shares its outcome, failure included.
  if (auto running = inFlight_.find(key); running != inFlight_.end()) return running->second.result;
  Promise<std::optional<CloudProductImage>> result;
  const uint64_t read = ++readCount_;
  // Entered before the read starts: were it entered afterwards, a read that finished at once would
  // find nothing to erase, and its entry would stay and answer later calls.
  inFlight_.insert_or_assign(key, RunningRead{read, result.future()});
  readOnce(storeId, imageCloudId)
      .onComplete([this, key, read, result](const Future<std::optional<CloudProductImage>>& done) {
        auto entry = inFlight_.find(key);
        // Erased before the answer is passed on, so a caller that asks again on receiving it
        // starts a new read. The number keeps a read from removing an entry that is not its own.
        if (entry != inFlight_.end() && entry->second.id == read) inFlight_.erase(entry);
        done.forwardTo(result);
      });
  return result.future();
}

Future<std::optional<CloudProductImage>> ProductImageRestoreEngine::readOnce(std::string storeId,
                                                                             std::string imageCloudId) {
  const std::optional<ProductPatch> fields = co_await retry_.call(
      [this, storeId, imageCloudId] { return reads_.read(storeId, imageCloudId); },
      {.label = "productImage.pull", .maxAttempts = 2, .storeId = storeId, .refreshAccess = refreshAccess_});
  // A missing document is an answer, not an error of the read; `validate` turns it into the
  // FormatError.
  if (!fields) co_return std::optional<CloudProductImage>();
  co_return std::optional<CloudProductImage>(CloudProductImage(imageCloudId, *fields));
}

}  // namespace tamberlo
