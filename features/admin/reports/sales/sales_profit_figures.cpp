/*
 * Builds the profit list in two stages: computeSalesProfitBase walks the period's sales and costs
 * their lines, then searchSalesProfit filters that base and sums what matches. The base is const
 * and travels inside the figures, so a new search can run on it without the sales or the catalog.
 * A bill with both goods and services sits in both lists, each summing only its own part.
 */
#include "features/admin/reports/sales/sales_profit_figures.hpp"

#include <cmath>

#include "domain/models/common/record_text.hpp"
#include "features/admin/reports/shop_report/shop_report_search.hpp"

namespace tamberlo {
namespace {

// Expects q trimmed and ASCII lower-cased, as searchSalesProfit passes it; one matching field is
// enough.
bool profitMatches(const Sale& sale, const std::string& q) {
  if (q.empty()) return true;
  if (reportTextHolds(sale.receiptNo, q)) return true;
  if (sale.memberName && reportTextHolds(*sale.memberName, q)) return true;
  // The phone as it is, not lower-cased.
  if (sale.memberPhone && sale.memberPhone->find(q) != std::string::npos) return true;
  for (const CartLine& line : sale.lines) {
    if (reportTextHolds(line.name, q)) return true;
  }
  return false;
}

}  // namespace

double profitLineCost(const Sale& sale, const CartLine& line, const ReportCatalogFacts& costs,
                      double approxCostPercent) {
  if (line.isShopService() || !sale.reversesCost(line)) return 0;
  return resolveLineCost(costs, line, approxCostPercent);
}

std::shared_ptr<const SalesProfitBase> computeSalesProfitBase(const SalesProfitInputs& inputs) {
  auto base = std::make_shared<SalesProfitBase>();
  // An empty base, not null, because searchSalesProfit dereferences it unchecked.
  if (!inputs.sales) return base;
  const ReportCatalogFacts noCosts;
  const ReportCatalogFacts& costs = inputs.costs ? *inputs.costs : noCosts;
  for (const SaleRow& row : *inputs.sales) {
    const Sale& sale = *row;
    if (sale.status == SaleStatus::voided || !inputs.period.contains(sale.createdAt)) continue;
    // Comes before the zero check, so a bill with services only is still listed here although it
    // makes no receipt.
    if (sale.hasShopService()) base->serviceBills.push_back(row);
    if (std::abs(sale.retailTotal()) <= 1e-9) continue;
    ProfitReceipt receipt{row};
    for (const CartLine& line : sale.lines) receipt.cost += profitLineCost(sale, line, costs, inputs.approxCostPercent);
    base->receipts.push_back(std::move(receipt));
  }
  return base;
}

SalesProfitFigures searchSalesProfit(std::shared_ptr<const SalesProfitBase> base, const std::string& search) {
  SalesProfitFigures figures;
  const std::string q = asciiLowerCase(trimWhitespace(search));
  for (const ProfitReceipt& receipt : base->receipts) {
    if (!profitMatches(*receipt.sale, q)) continue;
    figures.revenue += receipt.revenue();
    figures.cost += receipt.cost;
    figures.receipts.push_back(receipt);
  }
  for (const SaleRow& bill : base->serviceBills) {
    if (!profitMatches(*bill, q)) continue;
    figures.serviceTotal += bill->shopServiceTotal();
    figures.serviceBills.push_back(bill);
  }
  // Moved only now, as both loops read through base.
  figures.base = std::move(base);
  return figures;
}

SalesProfitFigures computeSalesProfit(const SalesProfitInputs& inputs) {
  return searchSalesProfit(computeSalesProfitBase(inputs), inputs.search);
}

}  // namespace tamberlo
