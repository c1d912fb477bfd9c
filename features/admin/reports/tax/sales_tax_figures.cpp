/*
 * Computes sales tax figures for a period. Sales are sorted newest first, filtered by period and
 * search, reduced to the part that counts for tax filing, and tallied by VAT treatment. Voided
 * bills take no part in those tallies but are passed to the adjustment summary.
 */
#include "features/admin/reports/tax/sales_tax_figures.hpp"

#include <algorithm>
#include <cmath>

#include "domain/models/common/record_text.hpp"
#include "features/admin/reports/shop_report/shop_report_search.hpp"

namespace tamberlo {
namespace {

// Totals are floating point, so anything this close to zero counts as zero.
constexpr double kSalesTaxZero = 1e-9;

// Stored as typed: the needle must appear as it is.
bool salesTaxStoredHolds(const OptionalText& text, std::string_view needle) {
  return text && text->find(needle) != std::string::npos;
}

// Expects a needle already trimmed and lower-cased, as filterSalesTaxSales() prepares it. An empty
// one matches every sale, and otherwise one matching field is enough.
bool salesTaxMatches(const Sale& sale, std::string_view needle) {
  if (needle.empty()) return true;
  if (reportTextHolds(sale.receiptNo, needle)) return true;
  if (sale.returnInfo &&
      (reportTextHolds(sale.returnInfo->sourceReceiptNo, needle) || reportTextHolds(sale.returnInfo->reason, needle))) {
    return true;
  }
  if (sale.buyerName && reportTextHolds(*sale.buyerName, needle)) return true;
  if (salesTaxStoredHolds(sale.buyerTaxId, needle)) return true;
  if (sale.memberName && reportTextHolds(*sale.memberName, needle)) return true;
  if (salesTaxStoredHolds(sale.memberPhone, needle)) return true;
  return std::any_of(sale.lines.begin(), sale.lines.end(),
                     [needle](const CartLine& line) { return reportTextHolds(line.name, needle); });
}

// The period's sales sorted by creation, newest first.
std::vector<SaleRow> newestFirst(const ReportSalesList& sales) {
  std::vector<SaleRow> sorted = sales ? *sales : std::vector<SaleRow>{};
  // The stable sort keeps sales with equal creation times in their given order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const SaleRow& a, const SaleRow& b) {
    return a->createdAt.microsecondsSinceEpoch() > b->createdAt.microsecondsSinceEpoch();
  });
  return sorted;
}

// The whole history's voided bills, then the period's sales: a bill sold
// before the period and voided inside it is counted by its cancel time.
std::vector<SaleRow> summarySales(const ReportSalesList& all, const std::vector<SaleRow>& period) {
  std::vector<SaleRow> sales;
  if (all) {
    for (const SaleRow& sale : *all) {
      if (sale->status == SaleStatus::voided) sales.push_back(sale);
    }
  }
  sales.insert(sales.end(), period.begin(), period.end());
  return sales;
}

void tallyLines(const Sale& sale, SalesTaxFigures& figures) {
  for (const CartLine& line : sale.lines) {
    SalesTaxLineTally& tally = line.vatExempt ? figures.exempt : figures.vatable;
    ++tally.count;
    tally.sum += line.lineAmount();
  }
}

}  // namespace

std::vector<SaleRow> filterSalesTaxSales(const std::vector<SaleRow>& periodSales, const ReportPeriod& period,
                                         std::string_view search) {
  // Blank search text trims down to an empty needle and so filters nothing out.
  const std::string needle = asciiLowerCase(trimWhitespace(search));
  std::vector<SaleRow> shown;
  for (const SaleRow& sale : periodSales) {
    if (sale->status == SaleStatus::voided || !period.contains(sale->createdAt)) continue;
    if (salesTaxMatches(*sale, needle)) shown.push_back(sale);
  }
  return shown;
}

SalesTaxFigures computeSalesTaxFigures(const SalesTaxInputs& inputs) {
  SalesTaxFigures figures;
  const std::vector<SaleRow> periodSales = newestFirst(inputs.periodSales);
  for (const SaleRow& sale : filterSalesTaxSales(periodSales, inputs.period, inputs.search)) {
    // Only a sale with counter services has a view of its own.
    const SaleRow view = sale->hasShopService() ? std::make_shared<const Sale>(sale->forTaxFiling()) : sale;
    // A sale of 500 whose filing view totals 300 adds 200 here; a sale without counter services is
    // its own view and adds 0.
    figures.excludedAmount += sale->total - view->total;
    // Comes after the line above, so a sale with nothing left to file still counts towards the
    // excluded amount.
    if (std::fabs(view->total) <= kSalesTaxZero) continue;
    tallyLines(*view, figures);
    figures.taxSales.push_back(view);
  }
  // Gets the sorted sales before filtering, since the filter has dropped the voided bills that the
  // summary needs. The period and search are therefore passed along as well.
  figures.summary = std::make_shared<const SalesAdjustmentSummary>(SalesAdjustmentSummary::fromSales(
      summarySales(inputs.allSales, periodSales), inputs.period, inputs.search, inputs.shopId));
  return figures;
}

}  // namespace tamberlo
