#pragma once

#include <cstddef>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "domain/models/product.hpp"
#include "services/catalog/insertion_ordered_map.hpp"

namespace tamberlo {

// The catalogue of the shop open on this device, in memory: look-ups by id
// and barcode run on every scan, so both are single hash look-ups. Nothing is
// stored; the till's catalogue load binds and fills it at every start.
class CatalogIndex {
 public:
  static constexpr size_t kDefaultSearchLimit = 80;

  CatalogIndex() = default;
  CatalogIndex(const CatalogIndex&) = delete;
  CatalogIndex& operator=(const CatalogIndex&) = delete;

  const std::optional<std::string>& storeId() const { return storeId_; }
  // Another shop forgets the archive marks; the products stay for the caller
  // to replace.
  void bindStore(const std::string& storeId);
  // Unbound, or the product belongs to the bound shop.
  bool accepts(const Product& product) const;

  // False, and no change, for a product of another shop or an archived id.
  bool upsert(const Product& product);
  void remove(const std::string& productId);
  // Keeps the id out of the index until restore(), even through replaceAll().
  void archive(const std::string& productId);
  // Lifts the mark only; the caller upserts the product again.
  void restore(const std::string& productId);
  // Empties everything but the archive marks and the shop, then upserts the
  // products in order.
  void replaceAll(const std::vector<Product>& products);

  // The pointers stay valid until the next change of the index.
  const Product* byId(std::string_view productId) const;
  // Finds 123, 0123 and 000123 alike: leading zeros do not count.
  const Product* byBarcode(std::string_view code) const;
  // "" and "all" give every product.
  std::vector<Product> byCategory(const std::string& categoryId) const;
  // A whole barcode gives its product alone; four or more digits look inside
  // barcodes first; anything else looks in names, ids and barcodes.
  std::vector<Product> search(std::string_view query, size_t limit = kDefaultSearchLimit) const;

  // A live view in indexing order: copy it before changing the index.
  auto products() const {
    return std::views::transform(byId_, [](const auto& entry) -> const Product& { return entry.second.product; });
  }
  size_t length() const { return byId_.size(); }

  // The barcode with leading zeros dropped ("0" when only zeros), of an
  // already trimmed code; a view into it.
  static std::string_view normalizeBarcode(std::string_view trimmed);

 private:
  struct Indexed {
    Product product;
    std::vector<std::string> searchKeys;  // lower-cased name, id and barcodes
  };
  using IdSet = InsertionOrderedMap<std::monostate>;

  void dropKeys(const Product& product);
  void addKeys(const Product& product);
  std::vector<Product> searchBarcodeDigits(const std::string& digits, size_t limit) const;
  std::vector<Product> searchText(const std::string& needle, size_t limit) const;

  std::optional<std::string> storeId_;
  std::unordered_set<std::string> archived_;
  InsertionOrderedMap<Indexed> byId_;
  InsertionOrderedMap<std::string> idByBarcode_;
  std::unordered_map<std::string, IdSet> idsByCategory_;
};

}  // namespace tamberlo
