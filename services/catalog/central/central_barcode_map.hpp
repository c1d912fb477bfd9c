#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/catalog/central_product.hpp"

namespace tamberlo {

// The central products in lookup order (approved first, then the rest);
// shared so that a map can be built from them off the loop.
using CentralProductList = std::vector<CentralProduct>;

// The barcode keys of one code, in order: the trimmed code, its normal form
// when that differs, then the normal form left-filled with "0" to 8, 12, 13
// and 14 characters where it is shorter. Keys may repeat.
std::vector<std::string> centralBarcodeKeys(std::string_view code);
// The trimmed code without its leading zeros; a code of zeros only stays.
std::string normalCentralBarcode(std::string_view trimmedCode);

// Which central product a barcode finds: the first product, in list order,
// whose trimmed barcode or id has the key among its own keys. Only each
// product's trimmed code and its normal form are stored; the padded forms
// are answered from the normal form, so the map holds two entries a code.
class CentralBarcodeMap {
 public:
  CentralBarcodeMap() = default;
  // Builds over the products in lookup order, which `owners` keep alive;
  // slow for a large catalogue, so the store builds it on a worker.
  CentralBarcodeMap(std::vector<std::shared_ptr<const void>> owners, std::vector<const CentralProduct*> ordered);
  // Over one list, in its order.
  static CentralBarcodeMap of(CentralProductList products);

  bool empty() const { return exact_.empty(); }
  // The product the first present key of `code` gives.
  const CentralProduct* find(std::string_view code) const;
  // The same over several barcodes, each with its keys in order.
  const CentralProduct* findAny(const std::vector<std::string>& codes) const;
  size_t memoryBytes() const;

 private:
  struct Entry {
    std::string_view key;  // into a product of lists_
    uint32_t rank;         // the product's place in lookup order
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // The first product that has this key of its own, or whose keys hold it padded.
  uint32_t winner(std::string_view key) const;
  static uint32_t firstOf(const std::vector<Entry>& entries, std::string_view key);

  std::vector<std::shared_ptr<const void>> owners_;
  std::vector<const CentralProduct*> ordered_;
  std::vector<Entry> exact_;    // trimmed codes and normal forms, sorted by key
  std::vector<Entry> normals_;  // normal forms shorter than 14, sorted by key
};

}  // namespace tamberlo
