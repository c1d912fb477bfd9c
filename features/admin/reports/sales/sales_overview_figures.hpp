#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_method.hpp"
#include "features/admin/reports/resolve_line_cost.hpp"
#include "services/reports/dashboard_chart_period.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_sales_state.hpp"
#include "services/shift/shift_sales_summary.hpp"

namespace tamberlo {

// One time bucket of the overview's chart.
struct OverviewDaySales {
  ChartBucket bucket;
  double total = 0;
  int64_t bills = 0;
};

// One payment method and label.
struct OverviewPaySales {
  PaymentMethod method = PaymentMethod::cash;
  std::string label;
  double total = 0;
  int64_t bills = 0;
  uint32_t colour = 0;  // ARGB
};

struct OverviewProductSales {
  std::string productId;
  std::string name;
  std::string unit;
  double qty = 0;
  double revenue = 0;
};

// What the overview computes from, shared with a worker.
struct SalesOverviewInputs {
  ReportSalesList sales;  // the period's merged sales
  ReportPeriod period = ReportPeriod::allTime();
  std::shared_ptr<const ReportCatalogFacts> costs;
  double approxCostPercent = 0;
  std::optional<DateTime> openShiftAt;  // the device's open shift
  DateTime now;
};

// The sales overview's figures of a period: product bills only (the
// tax-filing copies of the active bills with a retail total), the shop
// services named apart.
struct SalesOverviewFigures {
  double sales = 0;
  int64_t bills = 0;
  int64_t voided = 0;
  int64_t pendingSync = 0;
  double cost = 0;
  double service = 0;
  int64_t activeSales = 0;
  std::vector<OverviewDaySales> days;
  std::vector<OverviewPaySales> payments;
  std::vector<OverviewProductSales> topProducts;
  std::optional<ShiftSalesSummary> openShift;
  // The product bills, newest first, for the export.
  std::shared_ptr<const std::vector<SaleRow>> productBills;

  double profit() const { return sales - cost; }
};

SalesOverviewFigures computeSalesOverview(const SalesOverviewInputs& inputs);

// The groupings, over product bills newest first.
std::vector<OverviewDaySales> overviewSalesByPeriod(const std::vector<SaleRow>& bills, const ReportPeriod& period);
std::vector<OverviewPaySales> overviewSalesByPayment(const std::vector<SaleRow>& bills);
std::vector<OverviewProductSales> overviewTopProducts(const std::vector<SaleRow>& bills);

// The colour of a payment method's bars and dots.
uint32_t overviewPaymentColour(PaymentMethod method);

// "มาร์จิ้น" card: one decimal and "%", or "-" without sales.
std::string overviewMargin(double sales, double cost);
// The short label under a bar, and a bucket row's title.
std::string overviewBucketLabel(const ReportPeriod& period, const ChartBucket& bucket);
std::string overviewBucketDetail(const ReportPeriod& period, const ChartBucket& bucket);
// The line under a bar's label: the year, nothing for a day, else the weekday.
std::string overviewBucketSubLabel(const ReportPeriod& period, const ChartBucket& bucket);
// A closed shift's cash difference: "-", "ตรงยอด", "+12" or "-12".
std::string overviewCashDifference(std::optional<double> difference);

}  // namespace tamberlo
