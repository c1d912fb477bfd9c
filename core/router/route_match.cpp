#include "core/router/route_match.hpp"

#include <vector>

#include "core/router/public_location.hpp"

namespace tamberlo {
namespace {

struct RouteEntry {
  std::string_view pattern;
  RoutePage page;
  std::string_view workspaceName = {};
  bool inAdminShell = false;
};

constexpr RouteEntry workspace(std::string_view pattern, std::string_view name) {
  return {pattern, RoutePage::workspace, name};
}
constexpr RouteEntry adminPage(std::string_view pattern, std::string_view name) {
  return {pattern, RoutePage::workspace, name, true};
}

constexpr std::string_view kCustomerAfterSales = "/admin/customer-after-sales";
constexpr std::string_view kStorePhone = "/:storePhone";

// Top-level routes in match order; the back-office shell's children sit
// where the shell stands.
const std::vector<RouteEntry>& routeTable() {
  static const std::vector<RouteEntry> table{
      {"/login", RoutePage::login},
      {"/boot", RoutePage::boot},
      {"/register-shop", RoutePage::registerShop},
      {"/superadmin", RoutePage::superAdminMoved},
      workspace("/till", "TillPage"),
      workspace("/till/history", "SalesHistoryPage"),
      {"/customer-display", RoutePage::customerDisplay},
      {"/share/tax/:token", RoutePage::accountingShareViewer},
      {"/share/tax", RoutePage::accountingShareViewer},
      {"/m/:storeId", RoutePage::memberJoin},
      {"/p/:shortCode", RoutePage::priceCheck},
      {"/price-check/:storeId", RoutePage::priceCheck},
      adminPage("/admin", ""),
      adminPage("/admin/products", "ProductsStockHubPage"),
      adminPage("/admin/products/price-check", "PriceCheckSetupPage"),
      adminPage("/admin/products/list", "AdminProductsPage"),
      adminPage("/admin/price-tags", "AdminPriceTagsPage"),
      adminPage("/admin/price-tags/printer", "sticker-printer"),
      adminPage("/admin/promotions", "PromotionsPage"),
      adminPage("/admin/stock-count", "AdminStockCountPage"),
      adminPage("/admin/sunk-cost", "AdminSunkCostPage"),
      adminPage("/admin/expiry-report", "AdminExpiryReportPage"),
      adminPage("/admin/pack-stock", "AdminPackStockPage"),
      adminPage("/admin/stock-withdraw", "AdminStockWithdrawPage"),
      adminPage("/admin/expenses", "AdminExpensesPage"),
      adminPage("/admin/after-sales", "SystemSupportPage"),
      adminPage(kCustomerAfterSales, ""),
      adminPage("/admin/notifications", "AdminNotificationsPage"),
      adminPage("/admin/purchase-tax", "AdminPurchaseTaxPage"),
      adminPage("/admin/members", "AdminMembersPage"),
      adminPage("/admin/staff", "AdminStaffPage"),
      adminPage("/admin/tax-buyers", "AdminTaxBuyersPage"),
      adminPage("/admin/service-contacts", "AdminServiceContactsPage"),
      adminPage("/admin/settings", ""),
      adminPage("/admin/settings/shop", "SettingsShopPage"),
      adminPage("/admin/settings/tax", "SettingsTaxPage"),
      adminPage("/admin/settings/promptpay", "SettingsPromptPayPage"),
      adminPage("/admin/settings/payments", "SettingsPaymentsPage"),
      adminPage("/admin/settings/edc", "SettingsEdcPage"),
      adminPage("/admin/settings/service-fees", "SettingsServiceFeesPage"),
      adminPage("/admin/settings/printers", "SettingsPrintersPage"),
      adminPage("/admin/settings/price-tag-form", "SettingsPriceTagFormPage"),
      adminPage("/admin/settings/online-orders", "OnlineOrderSettingsPage"),
      adminPage("/admin/settings/sound", "SettingsSoundPage"),
      adminPage("/admin/settings/points", "SettingsPointsPage"),
      adminPage("/admin/settings/coupons", "SettingsCouponPage"),
      adminPage("/admin/settings/location", "SettingsLocationPage"),
      adminPage("/admin/settings/customer-display", "SettingsCustomerDisplayPage"),
      adminPage("/admin/settings/couriers", "SettingsCouriersPage"),
      adminPage("/admin/reports", "AdminReportsPage"),
      adminPage("/admin/reports/dashboard", "AdminSalesDashboardPage"),
      adminPage("/admin/reports/detail/:kind", "AdminShopReportPage"),
      adminPage("/admin/reports/sales", "AdminSalesOverviewPage"),
      adminPage("/admin/reports/profit", "AdminSalesProfitPage"),
      adminPage("/admin/reports/shop-services", "AdminShopServicesReportPage"),
      adminPage("/admin/reports/coupons", "AdminCouponReportPage"),
      adminPage("/admin/reports/adjustment-summary", "SalesAdjustmentSummaryPage"),
      adminPage("/admin/reports/sales-tax", "AdminSalesTaxReportPage"),
      adminPage("/admin/reports/share-tax", "AccountingSharePage"),
      adminPage("/admin/orders", "AdminOrdersPage"),
      {kStorePhone, RoutePage::priceCheck},
  };
  return table;
}

std::vector<std::string_view> segmentsOf(std::string_view path) {
  std::vector<std::string_view> segments;
  path.remove_prefix(1);
  while (true) {
    const size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

std::optional<std::map<std::string, std::string>> fit(std::string_view pattern, std::string_view path) {
  const auto want = segmentsOf(pattern);
  const auto have = segmentsOf(path);
  if (want.size() != have.size()) return std::nullopt;
  std::map<std::string, std::string> params;
  for (size_t i = 0; i < want.size(); ++i) {
    if (have[i].empty()) return std::nullopt;
    if (want[i].starts_with(':')) {
      params.emplace(std::string(want[i].substr(1)), std::string(have[i]));
    } else if (want[i] != have[i]) {
      return std::nullopt;
    }
  }
  return params;
}

}  // namespace

std::string RouteMatch::param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::optional<RouteMatch> matchRoute(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  for (const RouteEntry& entry : routeTable()) {
    auto params = fit(entry.pattern, path);
    if (!params) continue;
    return RouteMatch{std::string(entry.pattern), entry.page, std::string(entry.workspaceName), entry.inAdminShell,
                      std::move(*params)};
  }
  return std::nullopt;
}

std::optional<std::string> routeRedirect(const RouteMatch& match, std::string_view path) {
  if (match.page == RoutePage::superAdminMoved && path != "/superadmin") return "/superadmin";
  if (match.pattern == kCustomerAfterSales) return "/till/history";
  if (match.pattern == kStorePhone && !isShopPhoneSegment(match.param("storePhone"))) return "/login";
  return std::nullopt;
}

}  // namespace tamberlo
