#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// A ten-digit Thai phone number (0 and nine digits), which is also a shop
// code and, as such, the public path of the shop's price check.
bool isPriceCheckShopPhone(std::string_view id);

// Whether a code matches ^[0-9A-Za-z._-]{1,64}$, the barcodes a price check
// publishes and looks up.
bool isPriceCheckBarcode(std::string_view code);

// What a customer may see of one product on the public price check.
struct PriceCheckRow {
  std::string id;
  std::string storeId;
  std::string name;
  double price = 0;
  std::vector<std::string> barcodes;  // trimmed, only ^[0-9A-Za-z._-]{1,64}$
  std::string unit;
  bool enablePromo = false;
  double promoPrice = 0;
  bool openPrice = false;
  std::string imageUrl;  // an https address of at most 2,048 characters, else empty

  nlohmann::ordered_json toJson() const;
};

// The published catalogue: gzip of the rows' UTF-8 JSON in standard Base64,
// the SHA-256 of that JSON and the number of rows.
struct PriceCheckCatalog {
  std::string catalogGzipBase64;
  std::string catalogSha256;
  int64_t productCount = 0;
};

inline constexpr size_t kPriceCheckMaxRows = 12000;
inline constexpr const char* kPriceCheckTooManyRows = "รองรับสินค้าไม่เกิน 12,000 รายการ";
inline constexpr const char* kPriceCheckTooLarge = "ข้อมูลสินค้ามีขนาดใหญ่เกินไป";

// The row of a product of the shop, or none: another shop's product, one
// without a barcode that passes the pattern.
std::optional<PriceCheckRow> priceCheckRowOf(std::string_view shopId, const Product& product);
// Whether the product would give a row, without building it.
bool priceCheckPublishes(std::string_view shopId, const Product& product);
void throwWhenTooManyPriceCheckRows(size_t count);
// encodePriceCheckCatalog, on a worker thread unless the rows are few.
Future<PriceCheckCatalog> encodePriceCheckCatalogOffLoop(Scheduler& scheduler,
                                                         std::shared_ptr<const std::vector<PriceCheckRow>> rows);

// The rows of the shop's publishable products, counted first: StateError
// kPriceCheckTooManyRows over 12,000 before a single row is built.
template <class Products>
std::vector<PriceCheckRow> priceCheckRows(std::string_view shopId, const Products& products) {
  size_t count = 0;
  for (const Product& product : products) {
    if (priceCheckPublishes(shopId, product)) ++count;
  }
  throwWhenTooManyPriceCheckRows(count);
  std::vector<PriceCheckRow> rows;
  rows.reserve(count);
  for (const Product& product : products) {
    if (auto row = priceCheckRowOf(shopId, product)) rows.push_back(std::move(*row));
  }
  return rows;
}

// StateError kPriceCheckTooLarge over 8 MiB of JSON or 900,000 Base64
// characters.
PriceCheckCatalog encodePriceCheckCatalog(const std::vector<PriceCheckRow>& rows);

// The shop's catalogue payload; StateError at either limit.
PriceCheckCatalog priceCheckCatalog(std::string_view shopId, const std::vector<Product>& products);

// As priceCheckCatalog over a live catalogue: rows are counted and taken on
// the loop (an oversized catalogue stops there, never encoded), the encoding
// of all but a small catalogue runs on a worker.
template <class Products>
Future<PriceCheckCatalog> priceCheckCatalogOffLoop(Scheduler& scheduler, std::string_view shopId,
                                                   const Products& products) {
  try {
    auto rows = std::make_shared<const std::vector<PriceCheckRow>>(priceCheckRows(shopId, products));
    return encodePriceCheckCatalogOffLoop(scheduler, std::move(rows));
  } catch (...) {
    return Future<PriceCheckCatalog>::error(std::current_exception());
  }
}

}  // namespace tamberlo
