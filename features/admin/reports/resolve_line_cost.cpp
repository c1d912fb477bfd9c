/*
 * Copies costs and categories out of the live catalogue index into a map that workers can read,
 * and prices sale lines from that map. The copy runs in slices on the loop, checks the catalogue
 * revision after each pause, and is then hashed on a worker. ReportCatalogFactsCopy hands the same
 * copy to later callers until the revision moves or the copy has failed.
 */
#include "features/admin/reports/resolve_line_cost.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/catalog_providers.hpp"

namespace tamberlo {

namespace {

// Copying is a slice per turn on the loop, where the index lives; hashing
// the copies into the map, and reserving it, happen on a worker.
constexpr size_t kReportFactsPerTurn = 1000;

using ReportCatalogFactList = std::vector<std::pair<std::string, ReportCatalogEntry>>;

ReportCatalogFacts reportFactsMap(ReportCatalogFactList& list) {
  ReportCatalogFacts facts;
  facts.reserve(list.size());
  // A repeated id keeps its first entry, as emplace does not overwrite.
  for (auto& [id, entry] : list) facts.emplace(std::move(id), std::move(entry));
  list.clear();
  list.shrink_to_fit();
  return facts;
}

}  // namespace

Future<SharedReportCatalogFacts> reportCatalogFactsInSlices(Scheduler& scheduler, const CatalogProviders& catalog) {
  for (;;) {
    const int64_t revision = catalog.catalogRevisionProvider.value();
    const CatalogIndex& index = catalog.catalogIndexProvider();
    auto list = freedOffLoop(scheduler, ReportCatalogFactList{});
    // Untouched pages cost nothing until written: the list never moves.
    list->reserve(index.length());
    const auto view = index.products();
    bool changed = false;
    size_t inTurn = 0;
    for (auto it = view.begin(); it != view.end(); ++it) {
      const Product& product = *it;
      list->emplace_back(product.id, ReportCatalogEntry{product.cost, product.categoryId, product.categoryName});
      // With 2,500 products the copy pauses after 1,000 and 2,000; the last 500 go on to the
      // worker with no turn between in which the index could change.
      if (++inTurn < kReportFactsPerTurn) continue;
      inTurn = 0;
      co_await nextLoopTurn(scheduler);
      // The index's entries may have moved: copy again from the start.
      if (catalog.catalogRevisionProvider.value() != revision) {
        changed = true;
        break;
      }
    }
    if (changed) continue;
    Future<std::shared_ptr<ReportCatalogFacts>> built =
        runInBackground(scheduler, [&scheduler, list] { return freedOffLoop(scheduler, reportFactsMap(*list)); });
    co_await built.then([](const std::shared_ptr<ReportCatalogFacts>&) {});
    co_return built.get();
  }
}

Future<SharedReportCatalogFacts> ReportCatalogFactsCopy::of(Scheduler& scheduler, const CatalogProviders& catalog) {
  const int64_t revision = catalog.catalogRevisionProvider.value();
  // `copy_` holds the future, not just its value, so a call made while a copy still runs joins it
  // instead of starting a second.
  if (!copy_ || revision != revision_ || copy_->hasError()) {
    copy_ = reportCatalogFactsInSlices(scheduler, catalog);
    revision_ = revision;
  }
  return *copy_;
}

double resolveLineCost(const ReportCatalogFacts& catalog, const CartLine& line, double approxCostPercent) {
  if (line.isShopService()) return 0;
  if (line.unitCost > 0) return line.unitCost * line.qty;
  if (const auto it = catalog.find(line.productId); it != catalog.end() && it->second.cost > 0) {
    return it->second.cost * line.qty;
  }
  // With no cost known, a price of 50, a percent of 70 and a quantity of 2 give 50 * 70 / 100 * 2
  // = 70.
  const double price = line.costBasisUnitPrice.value_or(line.unitPrice);
  return price * std::clamp(approxCostPercent, 0.0, 100.0) / 100 * line.qty;
}

}  // namespace tamberlo
