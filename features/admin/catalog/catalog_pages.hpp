#pragma once

#include <functional>
#include <optional>

#include "domain/models/catalog/product.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/catalog/import/product_import.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

// What the catalogue pages reach beyond the back office's common sources.
struct CatalogPageSources {
  // Made when the product list opens.
  std::function<StockLedger&()> ledger;
  std::function<ProductImport()> productImport;
  // The product editor, for a product or a new one; true once saved.
  std::function<Future<bool>(QWidget* context, std::optional<Product> product)> openEditor;
};

// Registers the products-and-stock hub and the product list.
void registerCatalogPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, CatalogPageSources catalog);

}  // namespace tamberlo
