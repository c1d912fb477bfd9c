/*
 * Turns a patch with an inline photo into the document the cloud keeps, and that document back
 * into a small patch. Preparing rewrites the data URL, shrinks it when needed, derives the
 * thumbnail from the result and hashes both texts. A document already stored is accepted only when
 * it agrees with a prepared one, and the catalogue patch then carries just the thumbnail and the
 * id.
 */
#include "services/catalog/images/cloud_product_image.hpp"

#include <algorithm>
#include <array>

#include "core/shell_errors.hpp"
#include "platform/codec/data_url.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/central/central_submission.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"

namespace tamberlo {

namespace {

constexpr size_t kMaxProductIdChars = 200;
constexpr int kThumbnailSide = 128;
constexpr int kThumbnailBytes = 3072;
constexpr std::array<std::string_view, 3> kMediaTypes = {"image/jpeg", "image/png", "image/webp"};

// A missing key and a value that is not text both read as empty; callers that must tell these from
// a real empty text ask hasText as well.
std::string textAt(const ProductPatch& json, const char* key) {
  auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool hasText(const ProductPatch& json, const char* key) {
  auto found = json.find(key);
  return found != json.end() && found->is_string();
}

ImageBytes bytesOfDataUrl(const std::string& dataUrl) {
  Bytes content = parseDataUrl(dataUrl).content;
  return ImageBytes(content.begin(), content.end());
}

}  // namespace

CloudProductImage::CloudProductImage(std::string imageCloudId, ProductPatch document)
    : id_(std::move(imageCloudId)), document_(std::make_shared<const ProductPatch>(std::move(document))) {}

std::string CloudProductImage::imageUrl() const { return textAt(*document_, "imageUrl"); }

std::string CloudProductImage::thumbnailUrl() const { return textAt(*document_, "thumbnailUrl"); }

// Product "p1" with photo "data:x" hashes the text "p1:data:x", so either part changing gives
// another id.
std::string CloudProductImage::idFor(std::string_view productId, std::string_view imageUrl) {
  std::string joined;
  joined.reserve(productId.size() + 1 + imageUrl.size());
  joined.append(productId).append(":").append(imageUrl);
  return hash(joined);
}

std::string CloudProductImage::hash(std::string_view text) { return sha256Hex(text); }

Future<CloudProductImage> CloudProductImage::prepare(ProductImageCodec& codec, std::string storeId,
                                                     std::string productId, ProductPatch patch) {
  // Counted in UTF-16 units, not bytes: a Thai letter counts as one here though it takes three
  // bytes in the string.
  const size_t idLength = utf16Length(productId);
  if (idLength < 1 || idLength > kMaxProductIdChars) throw FormatError("รหัสสินค้ายาวเกินกว่าที่คลาวด์รับได้");
  const DataUrl parsed = parseDataUrl(textAt(patch, "imageUrl"));
  if (std::find(kMediaTypes.begin(), kMediaTypes.end(), parsed.mediaType) == kMediaTypes.end()) {
    throw FormatError("รูปสินค้าใช้รูปแบบที่ไม่รองรับ");
  }
  // Built again from the parsed type and bytes, so the id and hash rest on this spelling and not
  // on the one the patch used.
  std::string imageUrl = base64DataUrl(parsed.mediaType, parsed.content);
  // A photo within the bound keeps its bytes. Base64 writes 3 bytes as 4 characters, so 350,000
  // characters hold roughly 262,000 bytes of picture.
  if (imageUrl.size() > kMaxImageChars) {
    const ProductImageResult smaller =
        co_await codec.compress(ImageBytes(parsed.content.begin(), parsed.content.end()));
    imageUrl = smaller.dataUrl;
  }
  // Made from the photo as it will be stored, after any shrinking. A result of 3,072 bytes takes
  // 4,096 base64 characters plus the prefix, well under kMaxThumbnailChars.
  const ProductImageResult thumbnail =
      co_await codec.compress(bytesOfDataUrl(imageUrl), kThumbnailSide, kThumbnailBytes);
  const std::string& thumbnailUrl = thumbnail.dataUrl;

  ProductPatch document = ProductPatch::object();
  document["storeId"] = storeId;
  document["productId"] = productId;
  document["schema"] = kSchema;
  document["imageUrl"] = imageUrl;
  document["thumbnailUrl"] = thumbnailUrl;
  document["thumbnailHash"] = hash(thumbnailUrl);
  document["imageHash"] = hash(imageUrl);
  // Null, not an empty text, when the patch has no textual updatedAt.
  document["productUpdatedAt"] =
      hasText(patch, "updatedAt") ? ProductPatch(textAt(patch, "updatedAt")) : ProductPatch();
  // Data URLs are ASCII: their length in bytes is their length in characters.
  if (imageUrl.size() > kMaxImageChars || thumbnailUrl.size() > kMaxThumbnailChars) {
    throw StateError("รูปสินค้ายังใหญ่เกินขนาดคลาวด์ · เก็บรูปเดิมไว้ในเครื่อง");
  }
  // The lengths above bound the two pictures one by one; this takes the document as a whole, with
  // its ids and hashes.
  ensureCloudPayloadFits(document);
  // The id comes from the final photo text, so a recompressed photo has another id than the
  // patch's own text would give.
  co_return CloudProductImage(idFor(productId, imageUrl), std::move(document));
}

CloudProductImage CloudProductImage::fromExisting(std::string_view storeId, std::string_view productId,
                                                  const CloudProductImage& prepared, const ProductPatch& existing) {
  // The photo must equal the prepared one exactly, while the thumbnail need only match its own
  // stored hash, since another device may have compressed it differently. Both hashes are computed
  // again from the texts, so a document that disagrees with itself is refused.
  const bool matches =
      existing.is_object() && textAt(existing, "productId") == productId && hasText(existing, "productId") &&
      hasText(existing, "storeId") && textAt(existing, "storeId") == storeId && hasText(existing, "imageUrl") &&
      textAt(existing, "imageUrl") == prepared.imageUrl() &&
      textAt(existing, "imageHash") == hash(textAt(existing, "imageUrl")) && textAt(existing, "schema") == kSchema &&
      hasText(existing, "thumbnailUrl") && textAt(existing, "thumbnailHash") == hash(textAt(existing, "thumbnailUrl"));
  if (!matches) throw FormatError("ข้อมูลรูปสินค้าบนคลาวด์ไม่ตรงกัน");
  // The thumbnail another device made is kept.
  return CloudProductImage(prepared.imageCloudId(), existing);
}

ProductPatch CloudProductImage::catalogPatch(ProductPatch patch) const {
  patch["imageUrl"] = thumbnailUrl();
  patch["imageCloudId"] = id_;
  return patch;
}

}  // namespace tamberlo
