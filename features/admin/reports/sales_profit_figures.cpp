#include "features/admin/reports/sales_profit_figures.hpp"

#include <cmath>

#include "domain/models/record_text.hpp"

namespace tamberlo {
namespace {

bool profitMatches(const Sale& sale, const std::string& q) {
  if (q.empty()) return true;
  const auto holds = [&q](const std::string& text) { return text.find(q) != std::string::npos; };
  if (holds(asciiLowerCase(sale.receiptNo))) return true;
  if (sale.memberName && holds(asciiLowerCase(*sale.memberName))) return true;
  if (sale.memberPhone && holds(*sale.memberPhone)) return true;
  for (const CartLine& line : sale.lines) {
    if (holds(asciiLowerCase(line.name))) return true;
  }
  return false;
}

}  // namespace

double profitLineCost(const Sale& sale, const CartLine& line, const ReportCatalogFacts& costs, double approxCostPercent) {
  if (line.isShopService() || !sale.reversesCost(line)) return 0;
  return resolveLineCost(costs, line, approxCostPercent);
}

SalesProfitFigures computeSalesProfit(const SalesProfitInputs& inputs) {
  SalesProfitFigures figures;
  if (!inputs.sales) return figures;
  const std::string q = asciiLowerCase(trimWhitespace(inputs.search));
  const ReportCatalogFacts noCosts;
  const ReportCatalogFacts& costs = inputs.costs ? *inputs.costs : noCosts;
  for (const SaleRow& row : *inputs.sales) {
    const Sale& sale = *row;
    if (sale.status == SaleStatus::voided || !inputs.period.contains(sale.createdAt) || !profitMatches(sale, q)) continue;
    figures.serviceTotal += sale.shopServiceTotal();
    if (sale.hasShopService()) figures.serviceBills.push_back(row);
    if (std::abs(sale.retailTotal()) <= 1e-9) continue;
    ProfitReceipt receipt{row};
    for (const CartLine& line : sale.lines) receipt.cost += profitLineCost(sale, line, costs, inputs.approxCostPercent);
    figures.revenue += receipt.revenue();
    figures.cost += receipt.cost;
    figures.receipts.push_back(std::move(receipt));
  }
  return figures;
}

}  // namespace tamberlo
