#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

enum class ProductSort { updatedAt, name, cost, price, stock, unit };
inline constexpr std::array<ProductSort, 6> kProductSorts{ProductSort::updatedAt, ProductSort::name,
                                                          ProductSort::cost,      ProductSort::price,
                                                          ProductSort::stock,     ProductSort::unit};
const char* productSortLabel(ProductSort sort);
// Ascending for name and unit, descending for the others.
bool productSortStartsAscending(ProductSort sort);

// "id:" + categoryId, else "name:" + categoryName (both trimmed), else
// "uncategorized".
std::string productCategoryKey(const Product& product);

// One product of the list as the catalogue held it when the list was kept.
// The loop copies the product's own fields; the keys are made on a worker.
struct ProductListEntry {
  std::string id;
  std::string name;
  std::optional<std::string> categoryId;
  std::optional<std::string> categoryName;
  std::string unit;
  std::vector<std::string> barcodes;
  double price = 0;
  double cost = 0;
  double stock = 0;       // the ledger's
  int64_t updatedAt = 0;  // microseconds; the epoch without a date
  bool hasVat = false;
  bool hasImage = false;

  std::string categoryKey;
  std::string categoryLabel;  // trimmed categoryName, "" when none
  // Lower-cased name, id and barcodes, "\n" between.
  std::string searchText;
  std::vector<std::string> barcodeKeys;  // trimmed barcodes, with and without leading zeros
};

struct ProductCategoryOption {
  std::string key;
  std::string label;
  bool operator==(const ProductCategoryOption&) const = default;
};

// The list's products of one catalogue revision: taken from the index in
// slices on the loop, then only read, on any thread. Each sort's ascending
// order is made once, on the first worker that needs it.
class ProductListCatalog {
 public:
  explicit ProductListCatalog(int64_t revision) : revision_(revision) {}

  int64_t revision() const { return revision_; }
  const std::vector<ProductListEntry>& entries() const { return entries_; }
  // Appends the next `count` products in index order, fewer once `until`
  // has passed, resuming where the last call stopped. Loop only, and only
  // while the index is the one of this revision: a changed length answers
  // `stale` and the caller starts again.
  enum class Taken { more, done, stale };
  Taken take(const CatalogIndex& index, const StockLedger& ledger, size_t count,
             std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
  // Makes every entry's keys; on a worker, once all are taken.
  void finish();
  // The `count` most recently edited products alone, newest first, taken
  // in one pass that copies only them: the first rows of a page opening on
  // a large catalogue, shown until the whole is kept.
  static std::shared_ptr<ProductListCatalog> newestOf(const CatalogIndex& index, const StockLedger& ledger,
                                                      int64_t revision, size_t count);
  // "ทั้งหมด" first, then the categories by label.
  std::vector<ProductCategoryOption> categoryOptions() const;
  const std::vector<uint32_t>& ascending(ProductSort sort) const;

 private:
  // Where the copy stands: the index's view and an iterator into it. Its
  // list nodes stay put while the index only changes values in place.
  struct Walk {
    explicit Walk(const CatalogIndex& index)
        : products(index.products()), at(products.begin()), length(index.length()) {}
    decltype(std::declval<const CatalogIndex&>().products()) products;
    std::ranges::iterator_t<decltype(products)> at;
    size_t length;
  };

  int64_t revision_;
  std::unique_ptr<Walk> walk_;
  std::vector<ProductListEntry> entries_;
  mutable std::array<std::once_flag, 6> sorted_;
  mutable std::array<std::vector<uint32_t>, 6> orders_;
};

// What the list shows: the search (trimmed), the category key ("" for all),
// the sort and its direction.
struct ProductListQuery {
  std::string search;
  std::string categoryKey;
  ProductSort sort = ProductSort::updatedAt;
  bool ascending = false;
  // The product an exact barcode finds, which then stands alone.
  std::optional<std::string> exactId;
  bool operator==(const ProductListQuery&) const = default;
};

// The entries shown, in order: by search (four or more digits look in
// barcodes first; otherwise names, ids and barcodes), category and sort.
std::vector<uint32_t> productListRows(const ProductListCatalog& catalog, const ProductListQuery& query);

// The options with the chosen key kept when no product has it any more.
std::vector<ProductCategoryOption> withChosenCategory(std::vector<ProductCategoryOption> options,
                                                      const std::string& chosen);

}  // namespace tamberlo
