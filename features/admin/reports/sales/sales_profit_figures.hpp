#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/admin/reports/resolve_line_cost.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_sales_state.hpp"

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

// Every receipt of the period with its cost and every bill with counter
// services, before a search: a keystroke only filters these.
struct SalesProfitBase {
  std::vector<ProfitReceipt> receipts;
  std::vector<SaleRow> serviceBills;
};

// Goods sold, their cost and profit, receipt by receipt, the counter
// services apart: over the active sales of the period that match the search.
struct SalesProfitFigures {
  std::vector<ProfitReceipt> receipts;
  double revenue = 0;
  double cost = 0;
  std::vector<SaleRow> serviceBills;
  double serviceTotal = 0;
  std::shared_ptr<const SalesProfitBase> base;  // what the figures were searched from

  double profit() const { return revenue - cost; }
  double margin() const { return revenue > 0 ? profit() / revenue * 100 : 0; }
};

SalesProfitFigures computeSalesProfit(const SalesProfitInputs& inputs);
// The search text is left aside here.
std::shared_ptr<const SalesProfitBase> computeSalesProfitBase(const SalesProfitInputs& inputs);
SalesProfitFigures searchSalesProfit(std::shared_ptr<const SalesProfitBase> base, const std::string& search);

// The cost of a line as the receipt counts it: 0 for a service or a line a
// credit note does not put back into stock.
double profitLineCost(const Sale& sale, const CartLine& line, const ReportCatalogFacts& costs,
                      double approxCostPercent);

}  // namespace tamberlo
