#pragma once

#include <optional>
#include <string>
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

// Applies the rows in file order to the index and the ledger: rows without
// a price above 0 are skipped; a product is found by barcode, else by name
// (case and blanks aside); later rows see what earlier ones made.
ProductImportResult applyProductImport(const std::vector<ProductCsvRow>& rows, CatalogIndex& index, StockLedger& ledger,
                                       std::vector<Category> categories, const std::string& storeId,
                                       const DateTime& now);
// Puts the index and the ledger back as they were before the import.
void undoProductImport(const ProductImportResult& result, CatalogIndex& index, StockLedger& ledger);

// "นำเข้าแล้ว · ใหม่ N · อัปเดต N", with " · ข้าม N" when any was skipped.
std::string productImportNotice(const ProductImportResult& result);

}  // namespace tamberlo
