/*
 * Works out the goods profit of a list of sales in one pass. computeSalesProfit drops sales that
 * are voided, outside the period or not matched by the search, then splits the rest: counter
 * services go to their own total and bill list, goods to a receipt whose cost is summed line by
 * line through profitLineCost. A sale with both lands in both lists. Revenue and cost grow only
 * with the receipts listed, so list and totals agree.
 */
#include "features/admin/reports/sales_profit_figures.hpp"

#include <cmath>

#include "domain/models/record_text.hpp"
#include "features/admin/reports/shop_report_search.hpp"

namespace tamberlo {
namespace {

// q must arrive trimmed and lower-cased, as computeSalesProfit prepares it; an empty q matches
// every sale.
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

double profitLineCost(const Sale& sale, const CartLine& line, const ReportCatalogFacts& costs, double approxCostPercent) {
  if (line.isShopService() || !sale.reversesCost(line)) return 0;
  return resolveLineCost(costs, line, approxCostPercent);
}

SalesProfitFigures computeSalesProfit(const SalesProfitInputs& inputs) {
  SalesProfitFigures figures;
  if (!inputs.sales) return figures;
  const std::string q = asciiLowerCase(trimWhitespace(inputs.search));
  const ReportCatalogFacts noCosts;
  // A reference, so the catalogue facts are not copied; noCosts has to live as long as the loop
  // that reads it.
  const ReportCatalogFacts& costs = inputs.costs ? *inputs.costs : noCosts;
  for (const SaleRow& row : *inputs.sales) {
    const Sale& sale = *row;
    if (sale.status == SaleStatus::voided || !inputs.period.contains(sale.createdAt) || !profitMatches(sale, q)) continue;
    figures.serviceTotal += sale.shopServiceTotal();
    if (sale.hasShopService()) figures.serviceBills.push_back(row);
    // A sale of services alone ends here, after its services were counted. abs keeps a receipt
    // whose goods total is negative.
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
