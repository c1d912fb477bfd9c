#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/reports/report_period.hpp"
#include "services/reports/report_sales_state.hpp"
#include "services/reports/sales_adjustment_summary.hpp"

namespace tamberlo {

// What the sales-tax report is computed from: the merged lists as the
// holders hand them out (shared, never changed), so a worker can read them.
struct SalesTaxInputs {
  ReportSalesList periodSales;  // the selected period's merged sales
  ReportSalesList allSales;     // the whole history, for bills voided later
  ReportPeriod period = ReportPeriod::allTime();
  std::string search;  // as typed
  std::string shopId;  // empty without a session
};

// Lines of the tax sales counted at unit price × quantity − line discount,
// before the bill's discount.
struct SalesTaxLineTally {
  int64_t count = 0;
  double sum = 0;
};

// The report's derived values, in the order they are made.
struct SalesTaxFigures {
  // Counter-service money of the shown sales that the tax view leaves out.
  double excludedAmount = 0;
  // The tax-filing views of the shown sales whose total is not zero, newest
  // first; credit notes stay in.
  std::vector<SaleRow> taxSales;
  SalesTaxLineTally vatable;
  SalesTaxLineTally exempt;
  // The summary over the whole history's voided bills, then the period's sales.
  std::shared_ptr<const SalesAdjustmentSummary> summary = std::make_shared<const SalesAdjustmentSummary>();

  int64_t taxLineCount() const { return vatable.count + exempt.count; }
};

// The period's sales the report lists: not voided, in the period, matching
// the search (trimmed, caseless) over receipt numbers, return reason, buyer,
// member and line names. `periodSales` must be newest first.
std::vector<SaleRow> filterSalesTaxSales(const std::vector<SaleRow>& periodSales, const ReportPeriod& period,
                                         std::string_view search);

// A year of sales takes longer than a frame: run it on a worker.
SalesTaxFigures computeSalesTaxFigures(const SalesTaxInputs& inputs);

}  // namespace tamberlo
