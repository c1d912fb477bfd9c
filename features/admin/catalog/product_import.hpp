#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/csv/product_csv.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock/stock_ledger.hpp"

namespace tamberlo {

// What an import changed in memory, and how to put it back.
struct ProductImportResult {
  int created = 0;
  int updated = 0;
  int skipped = 0;
  std::vector<Category> categories;  // the working list, new ones appended
  // The products the file made or changed, as stored: one write for all.
  std::vector<ProductPatchUpsert> writes;
  // Each touched product before the file (none: new) and its ledger level.
  struct Before {
    std::string id;
    std::optional<Product> product;
    double stock = 0;
  };
  std::vector<Before> before;
};

// Applies the rows in file order to the index and the ledger, a slice a
// loop turn: rows without a price above 0 are skipped; a product is found by
// barcode, else by name (case and blanks aside); later rows see what earlier
// ones made. The names of the index are taken first, a slice at a time too;
// each row then costs the same however large the catalogue.
class ProductImportRun {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  ProductImportRun(std::shared_ptr<const std::vector<ProductCsvRow>> rows, std::vector<Category> categories,
                   std::string storeId, DateTime now);

  // Works until `deadline` (at least one step); true once every row is in.
  bool step(CatalogIndex& index, StockLedger& ledger, Deadline deadline);
  // Every row at once.
  void runAll(CatalogIndex& index, StockLedger& ledger);
  const ProductImportResult& result() const { return result_; }
  ProductImportResult takeResult() { return std::move(result_); }

 private:
  bool takeNames(const CatalogIndex& index, Deadline deadline);
  void applyRow(const ProductCsvRow& row, CatalogIndex& index, StockLedger& ledger);
  std::pair<std::optional<std::string>, std::optional<std::string>> categoryOf(const ProductCsvRow& row);

  std::shared_ptr<const std::vector<ProductCsvRow>> rows_;
  std::string storeId_;
  DateTime now_;
  ProductImportResult result_;
  // The first product of each name, case and blanks aside, in index order.
  std::unordered_map<std::string, std::string> names_;
  std::unordered_map<std::string, size_t> categoryAt_;
  std::unordered_set<std::string> seen_;
  std::unordered_map<std::string, size_t> writeOf_;
  size_t namesPlace_ = 0;
  std::optional<uint64_t> namesLayout_;
  bool namesTaken_ = false;
  size_t nextRow_ = 0;
};

// Puts the index and the ledger back as they were before the import.
void undoProductImport(const ProductImportResult& result, CatalogIndex& index, StockLedger& ledger);

// "นำเข้าแล้ว · ใหม่ N · อัปเดต N", with " · ข้าม N" when any was skipped.
std::string productImportNotice(const ProductImportResult& result);

}  // namespace tamberlo
