#include "features/admin/reports/resolve_line_cost.hpp"

#include <algorithm>

#include "services/catalog/catalog_index.hpp"
#include "services/catalog/catalog_providers.hpp"

namespace tamberlo {

std::shared_ptr<const ReportCatalogFacts> reportCatalogFacts(const CatalogIndex& catalog) {
  auto costs = std::make_shared<ReportCatalogFacts>();
  costs->reserve(catalog.length());
  for (const Product& product : catalog.products()) {
    costs->emplace(product.id, ReportCatalogEntry{product.cost, product.categoryId, product.categoryName});
  }
  return costs;
}

std::shared_ptr<const ReportCatalogFacts> ReportCatalogFactsCopy::of(const CatalogProviders& catalog) {
  const int64_t revision = catalog.catalogRevisionProvider.value();
  if (!costs_ || revision != revision_) {
    costs_ = reportCatalogFacts(catalog.catalogIndexProvider());
    revision_ = revision;
  }
  return costs_;
}

double resolveLineCost(const ReportCatalogFacts& catalog, const CartLine& line, double approxCostPercent) {
  if (line.isShopService()) return 0;
  if (line.unitCost > 0) return line.unitCost * line.qty;
  if (const auto it = catalog.find(line.productId); it != catalog.end() && it->second.cost > 0) {
    return it->second.cost * line.qty;
  }
  const double price = line.costBasisUnitPrice.value_or(line.unitPrice);
  return price * std::clamp(approxCostPercent, 0.0, 100.0) / 100 * line.qty;
}

}  // namespace tamberlo
