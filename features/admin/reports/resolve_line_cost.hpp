#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "domain/models/cart_line.hpp"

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
std::shared_ptr<const ReportCatalogFacts> reportCatalogFacts(const CatalogIndex& catalog);

// A page's copy of the facts, made again only when the catalogue changed.
class ReportCatalogFactsCopy {
 public:
  std::shared_ptr<const ReportCatalogFacts> of(const CatalogProviders& catalog);

 private:
  std::shared_ptr<const ReportCatalogFacts> costs_;
  int64_t revision_ = -1;
};

// The cost of a whole line in baht: 0 for a shop service; its own unit cost,
// else the catalogue's cost, else its cost-basis (or unit) price times the
// approximate cost percent, clamped to 0..100. Negative on a credit note.
double resolveLineCost(const ReportCatalogFacts& catalog, const CartLine& line, double approxCostPercent);

}  // namespace tamberlo
