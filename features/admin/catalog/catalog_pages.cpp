/*
 * Registers factories for the two catalogue pages, handing the hub a way to navigate and the
 * product list its services, gathered from the common and the catalogue sources.
 */
#include "features/admin/catalog/catalog_pages.hpp"

#include "features/admin/catalog/admin_products_page.hpp"
#include "features/admin/catalog/products_stock_hub_page.hpp"
#include "ui/scan/till_scan_sheet.hpp"

namespace tamberlo {

void registerCatalogPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, CatalogPageSources catalog) {
  pages.use(WorkspacePage::productsStockHubPage, [push = base.routing.push](const RouteMatch&, auto) {
    return new ProductsStockHubPage([push](const std::string& location) { push(location); });
  });
  // Both sources are captured by copy, since the factory runs after this function has returned.
  // ledger() and productImport() are called inside it, so they are asked for when a page is made,
  // not at registration.
  pages.use(WorkspacePage::adminProductsPage, [base, catalog](const RouteMatch&, auto) {
    return new AdminProductsPage({.shared = base.shared,
                                  .ledger = catalog.ledger(),
                                  .clock = base.clock,
                                  .import = catalog.productImport(),
                                  .scheduler = base.scheduler,
                                  .files = base.files(),
                                  .pictures = &base.http,
                                  .openEditor = catalog.openEditor,
                                  .scanBarcode = [](QWidget* context) { return openBarcodeScanner(context); }});
  });
}

}  // namespace tamberlo
