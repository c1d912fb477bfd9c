#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/admin/reports/resolve_line_cost.hpp"
#include "services/reports/dashboard_chart_period.hpp"
#include "services/reports/report_sales_state.hpp"

namespace tamberlo {

struct DashboardInputs {
  ReportSalesList sales;  // the range's merged sales, newest first
  DashboardChartPeriod chart{DashboardChartUnit::day, ReportPeriod::allTime()};
  DateTime now;
  std::shared_ptr<const ReportCatalogFacts> catalog;
  // The shop's category names by id.
  std::shared_ptr<const std::unordered_map<std::string, std::string>> categories;
  double approxCostPercent = 0;
};

struct DashboardTopItem {
  std::string name;
  double qty = 0;
};

struct DashboardCategory {
  std::string name;
  double amount = 0;
  double qty = 0;
};

struct DashboardPayment {
  std::string label;
  double amount = 0;
};

// The dashboard's figures of its own period: bills are the range's active
// sales up to now (the future left out); product figures come from their
// tax-filing copies.
struct DashboardFigures {
  double productSales = 0;
  int64_t bills = 0;
  double cost = 0;
  bool estimated = false;  // some line was costed by the approximate percent
  double vat = 0;
  double service = 0;
  int64_t voided = 0;
  std::vector<DashboardTopItem> topItems;     // at most 5
  std::vector<DashboardCategory> categories;  // largest amount first
  std::vector<DashboardPayment> payments;     // in order of first appearance
  std::vector<std::pair<ChartBucket, double>> points;
  std::optional<ChartBucket> current;  // the bucket of now, when the period holds it

  double grossProfit() const { return productSales - vat - cost; }
  double perBill() const { return bills == 0 ? 0 : productSales / bills; }
};

DashboardFigures computeSalesDashboard(const DashboardInputs& inputs);

}  // namespace tamberlo
