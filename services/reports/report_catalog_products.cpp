/*
 * Copies the catalogue's products a slice at a time, giving up the loop between slices, and
 * returns only a copy during which the catalogue revision did not move.
 */
#include "services/reports/report_catalog_products.hpp"

#include "platform/async/off_loop.hpp"
#include "services/catalog/catalog_providers.hpp"

namespace tamberlo {
namespace {

constexpr size_t kReportProductsPerTurn = 2000;

}  // namespace

Future<std::shared_ptr<const std::vector<Product>>> reportCatalogProductsInSlices(Scheduler& scheduler,
                                                                                  const CatalogProviders& catalog) {
  // Each round reads the revision and the index afresh and drops the partial copy of the round
  // before.
  for (;;) {
    const int64_t revision = catalog.catalogRevisionProvider.value();
    const CatalogIndex& index = catalog.catalogIndexProvider();
    std::shared_ptr<std::vector<Product>> products = freedOffLoop(scheduler, std::vector<Product>{});
    products->reserve(index.length());
    const auto view = index.products();
    bool changed = false;
    size_t inTurn = 0;
    for (auto it = view.begin(); it != view.end(); ++it) {
      products->push_back(*it);
      if (++inTurn < kReportProductsPerTurn) continue;
      inTurn = 0;
      // With 4500 products this waits twice, after 2000 and after 4000. The revision is compared
      // before the iterator is used again.
      co_await nextLoopTurn(scheduler);
      // The index's entries may have moved: copy again from the start.
      if (catalog.catalogRevisionProvider.value() != revision) {
        changed = true;
        break;
      }
    }
    if (!changed) co_return products;
  }
}

}  // namespace tamberlo
