#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/catalog_record_ids.hpp"
#include "services/catalog/csv/product_csv.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"

namespace tamberlo {

// What a product file does to the catalogue: each product it makes or
// changes once, as the last of its rows leaves it, the category list with
// the new ones appended, and the counts the notice shows.
struct ProductImportPlan {
  int created = 0;
  int updated = 0;
  int skipped = 0;
  std::vector<Category> categories;
  std::vector<ProductPatchUpsert> writes;
};

// Plans the rows in file order over the index, a slice a loop turn, and
// changes nothing: rows without a price above 0 are skipped; a product is
// found by barcode, else by name (case and blanks aside); later rows see
// what earlier ones made, as they would had each been stored at once. The
// names of the index are taken first, a slice at a time too; each row then
// costs the same however large the catalogue.
class ProductImportPlanner {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // `newId` draws a new product's id.
  ProductImportPlanner(std::shared_ptr<const std::vector<ProductCsvRow>> rows, std::vector<Category> categories,
                       std::string storeId, DateTime now, std::function<std::string()> newId = newProductId);

  // Works until `deadline` (at least one step); true once every row is in.
  bool step(const CatalogIndex& index, Deadline deadline);
  ProductImportPlan takePlan() { return std::move(plan_); }

 private:
  bool takeNames(const CatalogIndex& index, Deadline deadline);
  void planRow(const ProductCsvRow& row, const CatalogIndex& index);
  std::pair<std::optional<std::string>, std::optional<std::string>> categoryOf(const ProductCsvRow& row);
  // The product as this file left it so far, else as the index holds it.
  const Product* productOf(const std::string& id, const CatalogIndex& index) const;
  // As the index would find the code with this file's products stored.
  const Product* byBarcode(std::string_view code, const CatalogIndex& index) const;
  void keepWrite(const Product& record, bool stockAdjustment, bool vatConfigured);
  // Eight random characters meet again within a large file: an id some
  // product has already is drawn anew, so no product takes another's place.
  std::string unusedProductId(const CatalogIndex& index) const;

  std::shared_ptr<const std::vector<ProductCsvRow>> rows_;
  std::string storeId_;
  DateTime now_;
  std::function<std::string()> newId_;
  ProductImportPlan plan_;
  // The first product of each name, case and blanks aside, in index order.
  std::unordered_map<std::string, std::string> names_;
  std::unordered_map<std::string, size_t> categoryAt_;
  // The barcode keys of this file's products, each to its last owner.
  std::unordered_map<std::string, std::string> barcodeOwners_;
  std::unordered_map<std::string, size_t> writeOf_;
  size_t namesPlace_ = 0;
  std::optional<uint64_t> namesLayout_;
  bool namesTaken_ = false;
  size_t nextRow_ = 0;
};

}  // namespace tamberlo
