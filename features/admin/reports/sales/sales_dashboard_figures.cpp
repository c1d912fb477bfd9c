/*
 * Computes the dashboard's figures from its inputs in one pass over the sales, keeping no state
 * between calls. Sales outside the chart's range or later than now are skipped, and voided ones
 * are only counted. Product sales, VAT, cost and top items come from the sale's forTaxFiling()
 * copy, while categories, payments and chart points use the sale itself. Groups form in first-seen
 * order, which the stable sorts afterwards keep for ties.
 */
#include "features/admin/reports/sales/sales_dashboard_figures.hpp"

#include <algorithm>
#include <cmath>

namespace tamberlo {
namespace {

const char* dashboardMethodLabel(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::cash:
      return "เงินสด";
    case PaymentMethod::promptPay:
      return "พร้อมเพย์";
    case PaymentMethod::card:
      return "บัตร";
    case PaymentMethod::custom:
      return "ช่องทางอื่น";
    case PaymentMethod::split:
      return "ชำระหลายช่องทาง";
  }
  return "ช่องทางอื่น";
}

template <class Entry>
Entry& dashboardEntry(std::vector<Entry>& entries, std::unordered_map<std::string, size_t>& byKey,
                      const std::string& key) {
  // The map holds indexes because push_back may move the entries. For the same reason, the
  // returned reference is good only until the next call on that vector.
  const auto [it, fresh] = byKey.try_emplace(key, entries.size());
  if (fresh) entries.push_back(Entry{});
  return entries[it->second];
}

// Only cash gives change, in payment order: the dashboard's own rule.
void addDashboardPayments(const Sale& bill, std::vector<DashboardPayment>& payments,
                          std::unordered_map<std::string, size_t>& byLabel) {
  // Change is used up across cash payments in order: with change 50, cash of 30 and 100 counts as
  // 0 and 80. A negative cash amount takes none of it.
  double change = bill.change;
  for (const PaymentSplit& payment : bill.payments) {
    const std::string label = payment.label ? *payment.label : dashboardMethodLabel(payment.method);
    double amount = payment.amount;
    if (payment.method == PaymentMethod::cash && change > 0) {
      const double d = std::max(0.0, std::min(change, amount));
      amount -= d;
      change -= d;
    }
    DashboardPayment& entry = dashboardEntry(payments, byLabel, label);
    entry.label = label;
    entry.amount += amount;
  }
}

std::string dashboardCategoryName(const CartLine& line, const ReportCatalogFacts& catalog,
                                  const std::unordered_map<std::string, std::string>& categories) {
  const auto product = catalog.find(line.productId);
  const ReportCatalogEntry* known = product == catalog.end() ? nullptr : &product->second;
  std::optional<std::string> id = line.categoryId ? std::optional<std::string>(*line.categoryId) : std::nullopt;
  if (!id && known) id = known->categoryId;
  if (id) {
    if (const auto named = categories.find(*id); named != categories.end()) return named->second;
    // The catalogue's name is used only if its category is the line's own, so a product since
    // moved from A to B does not put an old A sale under B.
    if (known && known->categoryName && known->categoryId == id) return *known->categoryName;
  }
  return "ไม่ระบุหมวดหมู่";
}

void addDashboardCategories(const Sale& bill, const ReportCatalogFacts& catalog,
                            const std::unordered_map<std::string, std::string>& names,
                            std::vector<DashboardCategory>& categories,
                            std::unordered_map<std::string, size_t>& byName) {
  double goods = 0;
  for (const CartLine& line : bill.lines) goods += line.isShopService() ? 0 : line.lineAmount();
  const double service = bill.shopServiceTotal();
  // Goods lines share what the bill charged for goods. Lines of 60 and 40 on a total of 90 get 54
  // and 36.
  const double base = service > 0 ? std::max(0.0, bill.total - service) : bill.total;
  for (const CartLine& line : bill.lines) {
    if (line.isShopService()) continue;
    const std::string name = dashboardCategoryName(line, catalog, names);
    DashboardCategory& entry = dashboardEntry(categories, byName, name);
    entry.name = name;
    // Goods summing to about zero would divide by zero, so such lines add quantity but no amount.
    // Negative sums still share normally.
    entry.amount += std::abs(goods) > 1e-9 ? line.lineAmount() / goods * base : 0;
    entry.qty += line.qty;
  }
}

}  // namespace

DashboardFigures computeSalesDashboard(const DashboardInputs& inputs) {
  DashboardFigures f;
  if (!inputs.sales) return f;
  const ReportCatalogFacts none;
  const ReportCatalogFacts& catalog = inputs.catalog ? *inputs.catalog : none;
  const std::unordered_map<std::string, std::string> noNames;
  const auto& names = inputs.categories ? *inputs.categories : noNames;
  const DateTime from = inputs.chart.start();
  const DateTime until = inputs.chart.endExclusive();
  std::vector<Sale> bills;
  std::unordered_map<std::string, size_t> topById;
  std::unordered_map<std::string, size_t> categoryByName;
  std::unordered_map<std::string, size_t> paymentByLabel;
  for (const SaleRow& row : *inputs.sales) {
    const Sale& sale = *row;
    // A sale at exactly from or now counts; one at until does not.
    if (sale.createdAt.isBefore(from) || !sale.createdAt.isBefore(until) || sale.createdAt.isAfter(inputs.now))
      continue;
    if (sale.status == SaleStatus::voided) {
      ++f.voided;
      continue;
    }
    ++f.bills;
    f.service += sale.shopServiceTotal();
    const Sale copy = sale.forTaxFiling();
    f.productSales += copy.total;
    f.vat += copy.vatAmount;
    for (const CartLine& line : copy.lines) {
      if (line.isShopService()) continue;
      const auto known = catalog.find(line.productId);
      // One line without a positive cost of its own or in the catalogue marks the whole result as
      // estimated.
      if (line.unitCost <= 0 && (known == catalog.end() || known->second.cost <= 0)) f.estimated = true;
      if (copy.reversesCost(line)) f.cost += resolveLineCost(catalog, line, inputs.approxCostPercent);
      DashboardTopItem& item = dashboardEntry(f.topItems, topById, line.productId);
      item.qty += line.qty;
      // Items group by product id, so after a rename the last line read gives the name.
      item.name = line.name;
    }
    addDashboardCategories(sale, catalog, names, f.categories, categoryByName);
    addDashboardPayments(sale, f.payments, paymentByLabel);
    bills.push_back(sale);
  }
  std::stable_sort(f.topItems.begin(), f.topItems.end(),
                   [](const DashboardTopItem& a, const DashboardTopItem& b) { return a.qty > b.qty; });
  // Cut only after sorting, or the first five products seen would win.
  if (f.topItems.size() > 5) f.topItems.resize(5);
  std::stable_sort(f.categories.begin(), f.categories.end(),
                   [](const DashboardCategory& a, const DashboardCategory& b) { return a.amount > b.amount; });
  f.points = inputs.chart.salesPoints(bills, inputs.now);
  // Set only when now falls inside the chart, so a past period has no current bucket.
  if (!inputs.now.isBefore(from) && inputs.now.isBefore(until)) f.current = inputs.chart.bucketFor(inputs.now);
  return f;
}

}  // namespace tamberlo
