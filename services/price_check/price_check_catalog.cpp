/*
 * Reduces a shop's products to the rows a price check publishes and packs them into one
 * size-limited payload. priceCheckPublishes and priceCheckRowOf apply the same shop and barcode
 * rules, the first to count and the second to build; the rows then go through JSON, gzip and
 * Base64. Exceeding a limit is a StateError, thrown by the direct calls and carried in the future
 * by the off-loop one.
 */
#include "services/price_check/price_check_catalog.hpp"

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/crypto/digest.hpp"

namespace tamberlo {
namespace {

constexpr size_t kPriceCheckMaxJsonBytes = 8388608;
constexpr size_t kPriceCheckMaxBase64 = 900000;
constexpr size_t kPriceCheckMaxImageUrl = 2048;
constexpr size_t kPriceCheckMaxBarcode = 64;
constexpr size_t kPriceCheckRowsOnLoop = 500;

bool isPriceCheckBarcodeChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-';
}

// The barcode trimmed when it matches ^[0-9A-Za-z._-]{1,64}$, else empty.
std::string publishableBarcode(std::string_view barcode) {
  std::string trimmed = trimWhitespace(barcode);
  return isPriceCheckBarcode(trimmed) ? trimmed : std::string();
}

// As publishableBarcode, without building a text for a barcode that needs
// no trimming: a large catalogue is counted on the loop.
bool barcodePublishable(std::string_view barcode) {
  return isPriceCheckBarcode(barcode) || !publishableBarcode(barcode).empty();
}

}  // namespace

bool isPriceCheckBarcode(std::string_view code) {
  bool plain = !code.empty() && code.size() <= kPriceCheckMaxBarcode;
  for (size_t i = 0; plain && i < code.size(); ++i) plain = isPriceCheckBarcodeChar(code[i]);
  return plain;
}

bool isPriceCheckShopPhone(std::string_view id) {
  if (id.size() != 10 || id.front() != '0') return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

nlohmann::ordered_json PriceCheckRow::toJson() const {
  // The catalogue's hash is taken over this text, so adding, renaming or moving a key gives the
  // same products a new hash.
  return {{"id", id},
          {"storeId", storeId},
          {"name", name},
          {"price", price},
          {"barcodes", barcodes},
          {"unit", unit},
          {"enablePromo", enablePromo},
          {"promoPrice", promoPrice},
          {"openPrice", openPrice},
          {"imageUrl", imageUrl}};
}

// Must accept exactly the products priceCheckRowOf gives a row for, as the count made with it
// decides the row limit.
bool priceCheckPublishes(std::string_view shopId, const Product& product) {
  if (product.storeId != shopId) return false;
  for (const std::string& barcode : product.barcodes) {
    if (barcodePublishable(barcode)) return true;
  }
  return false;
}

std::optional<PriceCheckRow> priceCheckRowOf(std::string_view shopId, const Product& product) {
  if (product.storeId != shopId) return std::nullopt;
  std::vector<std::string> barcodes;
  for (const std::string& barcode : product.barcodes) {
    std::string kept = publishableBarcode(barcode);
    // Unfit barcodes drop out one by one: " AB-1 " and "a/b" leave a row with just "AB-1".
    if (!kept.empty()) barcodes.push_back(std::move(kept));
  }
  if (barcodes.empty()) return std::nullopt;
  const std::string& image = product.imageUrl.value_or("");
  const bool webImage = image.starts_with("https://") && image.size() <= kPriceCheckMaxImageUrl;
  return PriceCheckRow{.id = product.id,
                       .storeId = product.storeId,
                       .name = product.name,
                       .price = product.price,
                       .barcodes = std::move(barcodes),
                       .unit = product.unit,
                       .enablePromo = product.enablePromo,
                       .promoPrice = product.promoPrice,
                       .openPrice = product.openPrice,
                       .imageUrl = webImage ? image : std::string()};
}

void throwWhenTooManyPriceCheckRows(size_t count) {
  if (count > kPriceCheckMaxRows) throw StateError(kPriceCheckTooManyRows);
}

PriceCheckCatalog encodePriceCheckCatalog(const std::vector<PriceCheckRow>& rows) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PriceCheckRow& row : rows) list.push_back(row.toJson());
  const std::string json = list.dump();
  // Checked before compressing, so gzip never runs over more than 8 MiB.
  if (json.size() > kPriceCheckMaxJsonBytes) throw StateError(kPriceCheckTooLarge);
  std::string base64 = base64Encode(gzipCompress(json));
  // Base64 spends 4 characters on 3 bytes, so 900,000 characters hold at most 675,000 bytes of
  // gzip.
  if (base64.size() > kPriceCheckMaxBase64) throw StateError(kPriceCheckTooLarge);
  // Hashing the JSON rather than the gzip keeps the hash independent of the compressor.
  return {std::move(base64), sha256Hex(json), static_cast<int64_t>(rows.size())};
}

PriceCheckCatalog priceCheckCatalog(std::string_view shopId, const std::vector<Product>& products) {
  return encodePriceCheckCatalog(priceCheckRows(shopId, products));
}

Future<PriceCheckCatalog> encodePriceCheckCatalogOffLoop(Scheduler& scheduler,
                                                         std::shared_ptr<const std::vector<PriceCheckRow>> rows) {
  // A small shop's catalogue encodes in well under a loop turn.
  if (rows->size() <= kPriceCheckRowsOnLoop) {
    // A limit error has to come back in the future here, not as a throw, so that callers handle
    // small and large catalogues alike.
    try {
      return Future<PriceCheckCatalog>::value(encodePriceCheckCatalog(*rows));
    } catch (...) {
      return Future<PriceCheckCatalog>::error(std::current_exception());
    }
  }
  // The task shares ownership of the rows, so they last until the worker is done even if the
  // caller has let go.
  return runInBackground(scheduler, [rows = std::move(rows)] { return encodePriceCheckCatalog(*rows); });
}

}  // namespace tamberlo
