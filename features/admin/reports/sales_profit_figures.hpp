#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/admin/reports/report_sales_state.hpp"
#include "features/admin/reports/resolve_line_cost.hpp"
#include "services/reports/report_period.hpp"

namespace tamberlo {

// One receipt of the profit list: its goods' revenue and their cost.
struct ProfitReceipt {
  SaleRow sale;
  double cost = 0;

  double revenue() const { return sale->retailTotal(); }
  double profit() const { return revenue() - cost; }
};

struct SalesProfitInputs {
  ReportSalesList sales;  // the period's merged sales, newest first
  ReportPeriod period = ReportPeriod::allTime();
  std::string search;
  std::shared_ptr<const ReportCatalogFacts> costs;
  double approxCostPercent = 0;
};

// Goods sold, their cost and profit, receipt by receipt, the counter
// services apart: over the active sales of the period that match the search.
struct SalesProfitFigures {
  std::vector<ProfitReceipt> receipts;
  double revenue = 0;
  double cost = 0;
  std::vector<SaleRow> serviceBills;
  double serviceTotal = 0;

  double profit() const { return revenue - cost; }
  double margin() const { return revenue > 0 ? profit() / revenue * 100 : 0; }
};

SalesProfitFigures computeSalesProfit(const SalesProfitInputs& inputs);

// The cost of a line as the receipt counts it: 0 for a service or a line a
// credit note does not put back into stock.
double profitLineCost(const Sale& sale, const CartLine& line, const ReportCatalogFacts& costs, double approxCostPercent);

}  // namespace tamberlo
