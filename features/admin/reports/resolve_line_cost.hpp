#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "domain/models/sale/cart_line.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

class CatalogIndex;
class CatalogProviders;

// What the report figures need of a catalogue product: a copy they read on
// a worker while the catalogue changes.
struct ReportCatalogEntry {
  double cost = 0;
  std::optional<std::string> categoryId;
  std::optional<std::string> categoryName;
};
using ReportCatalogFacts = std::unordered_map<std::string, ReportCatalogEntry>;
using SharedReportCatalogFacts = std::shared_ptr<const ReportCatalogFacts>;

// The facts of every product, copied a slice per loop turn so 100,000
// products never hold the loop; a catalogue change meanwhile starts over.
Future<SharedReportCatalogFacts> reportCatalogFactsInSlices(Scheduler& scheduler, const CatalogProviders& catalog);

// A page's copy of the facts, made again only when the catalogue changed.
class ReportCatalogFactsCopy {
 public:
  Future<SharedReportCatalogFacts> of(Scheduler& scheduler, const CatalogProviders& catalog);

 private:
  std::optional<Future<SharedReportCatalogFacts>> copy_;
  int64_t revision_ = -1;
};

// The cost of a whole line in baht: 0 for a shop service; its own unit cost,
// else the catalogue's cost, else its cost-basis (or unit) price times the
// approximate cost percent, clamped to 0..100. Negative on a credit note.
double resolveLineCost(const ReportCatalogFacts& catalog, const CartLine& line, double approxCostPercent);

}  // namespace tamberlo
