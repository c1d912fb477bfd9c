/*
 * Turns a path into the route it opens by walking one ordered table and taking the first pattern
 * whose segments fit. matchRoute copies the winning row, with the values of its ":name" segments,
 * into a RouteMatch, and routeRedirect later reads that match to send a few routes elsewhere. The
 * table is built on first use, stays unchanged and also serves routePatterns. Its order matters
 * because a parameter segment takes any non-empty text.
 */
#include "core/router/route_match.hpp"

#include <vector>

#include "core/router/public_location.hpp"

namespace tamberlo {
namespace {

// The pattern is a view, not a copy, so its text has to outlive the table; the string literals
// used here do.
struct RouteEntry {
  std::string_view pattern;
  RoutePage page;
  std::optional<WorkspacePage> workspacePage = std::nullopt;
  bool inAdminShell = false;
};

// Leaves inAdminShell false, so the till and its history open without the back-office frame.
constexpr RouteEntry workspace(std::string_view pattern, WorkspacePage page) {
  return {pattern, RoutePage::workspace, page};
}
// Without a page the row stays in the shell but carries nullopt, as "/admin" and "/admin/settings"
// do.
constexpr RouteEntry adminPage(std::string_view pattern, std::optional<WorkspacePage> page = std::nullopt) {
  return {pattern, RoutePage::workspace, page, true};
}

// Named because routeRedirect recognises this row by comparing patterns; the table and that test
// must use the same text.
constexpr std::string_view kCustomerAfterSales = "/admin/customer-after-sales";
constexpr std::string_view kStorePhone = "/:storePhone";

// Top-level routes in match order; the back-office shell's children sit
// where the shell stands.
const std::vector<RouteEntry>& routeTable() {
  // kStorePhone has to stay last: "/login" also has one segment, so "/:storePhone" placed earlier
  // would take it. The static is filled once and handed out by reference, so later calls cost
  // nothing to build.
  static const std::vector<RouteEntry> table{
      {"/login", RoutePage::login},
      {"/boot", RoutePage::boot},
      {"/register-shop", RoutePage::registerShop},
      {"/superadmin", RoutePage::superAdminMoved},
      workspace("/till", WorkspacePage::tillPage),
      workspace("/till/history", WorkspacePage::salesHistoryPage),
      {"/customer-display", RoutePage::customerDisplay},
      {"/share/tax/:token", RoutePage::accountingShareViewer},
      {"/share/tax", RoutePage::accountingShareViewer},
      {"/m/:storeId", RoutePage::memberJoin},
      {"/p/:shortCode", RoutePage::priceCheck},
      {"/price-check/:storeId", RoutePage::priceCheck},
      adminPage("/admin"),
      adminPage("/admin/products", WorkspacePage::productsStockHubPage),
      adminPage("/admin/products/price-check", WorkspacePage::priceCheckSetupPage),
      adminPage("/admin/products/list", WorkspacePage::adminProductsPage),
      adminPage("/admin/price-tags", WorkspacePage::adminPriceTagsPage),
      adminPage("/admin/price-tags/printer", WorkspacePage::stickerPrinter),
      adminPage("/admin/promotions", WorkspacePage::promotionsPage),
      adminPage("/admin/stock-count", WorkspacePage::adminStockCountPage),
      adminPage("/admin/sunk-cost", WorkspacePage::adminSunkCostPage),
      adminPage("/admin/expiry-report", WorkspacePage::adminExpiryReportPage),
      adminPage("/admin/pack-stock", WorkspacePage::adminPackStockPage),
      adminPage("/admin/stock-withdraw", WorkspacePage::adminStockWithdrawPage),
      adminPage("/admin/expenses", WorkspacePage::adminExpensesPage),
      adminPage("/admin/after-sales", WorkspacePage::systemSupportPage),
      adminPage(kCustomerAfterSales),
      adminPage("/admin/notifications", WorkspacePage::adminNotificationsPage),
      adminPage("/admin/purchase-tax", WorkspacePage::adminPurchaseTaxPage),
      adminPage("/admin/members", WorkspacePage::adminMembersPage),
      adminPage("/admin/staff", WorkspacePage::adminStaffPage),
      adminPage("/admin/tax-buyers", WorkspacePage::adminTaxBuyersPage),
      adminPage("/admin/service-contacts", WorkspacePage::adminServiceContactsPage),
      adminPage("/admin/settings"),
      adminPage("/admin/settings/shop", WorkspacePage::settingsShopPage),
      adminPage("/admin/settings/tax", WorkspacePage::settingsTaxPage),
      adminPage("/admin/settings/promptpay", WorkspacePage::settingsPromptPayPage),
      adminPage("/admin/settings/payments", WorkspacePage::settingsPaymentsPage),
      adminPage("/admin/settings/edc", WorkspacePage::settingsEdcPage),
      adminPage("/admin/settings/service-fees", WorkspacePage::settingsServiceFeesPage),
      adminPage("/admin/settings/printers", WorkspacePage::settingsPrintersPage),
      adminPage("/admin/settings/price-tag-form", WorkspacePage::settingsPriceTagFormPage),
      adminPage("/admin/settings/online-orders", WorkspacePage::onlineOrderSettingsPage),
      adminPage("/admin/settings/sound", WorkspacePage::settingsSoundPage),
      adminPage("/admin/settings/points", WorkspacePage::settingsPointsPage),
      adminPage("/admin/settings/coupons", WorkspacePage::settingsCouponPage),
      adminPage("/admin/settings/location", WorkspacePage::settingsLocationPage),
      adminPage("/admin/settings/customer-display", WorkspacePage::settingsCustomerDisplayPage),
      adminPage("/admin/settings/couriers", WorkspacePage::settingsCouriersPage),
      adminPage("/admin/reports", WorkspacePage::adminReportsPage),
      adminPage("/admin/reports/dashboard", WorkspacePage::adminSalesDashboardPage),
      adminPage("/admin/reports/detail/:kind", WorkspacePage::adminShopReportPage),
      adminPage("/admin/reports/sales", WorkspacePage::adminSalesOverviewPage),
      adminPage("/admin/reports/profit", WorkspacePage::adminSalesProfitPage),
      adminPage("/admin/reports/shop-services", WorkspacePage::adminShopServicesReportPage),
      adminPage("/admin/reports/coupons", WorkspacePage::adminCouponReportPage),
      adminPage("/admin/reports/adjustment-summary", WorkspacePage::salesAdjustmentSummaryPage),
      adminPage("/admin/reports/sales-tax", WorkspacePage::adminSalesTaxReportPage),
      adminPage("/admin/reports/share-tax", WorkspacePage::accountingSharePage),
      adminPage("/admin/orders", WorkspacePage::adminOrdersPage),
      {kStorePhone, RoutePage::priceCheck},
  };
  return table;
}

// Expects a path that starts with '/', since remove_prefix(1) on an empty view is undefined. The
// parts are views into the path and last only as long as its text. "/a//b" gives "a", "" and "b",
// while "/" gives one empty part.
std::vector<std::string_view> segmentsOf(std::string_view path) {
  std::vector<std::string_view> segments;
  path.remove_prefix(1);
  while (true) {
    const size_t slash = path.find('/');
    // For the last part find returns npos and substr takes the rest, so it is stored before the
    // loop ends.
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

// Compares part by part and needs equal counts. "/share/tax/abc" fits "/share/tax/:token" with
// token = "abc"; "/share/tax" has two parts against three, fails there and fits the next row
// instead.
std::optional<std::map<std::string, std::string>> fit(std::string_view pattern, std::string_view path) {
  const auto want = segmentsOf(pattern);
  const auto have = segmentsOf(path);
  if (want.size() != have.size()) return std::nullopt;
  std::map<std::string, std::string> params;
  for (size_t i = 0; i < want.size(); ++i) {
    // Tested before the parameter branch, so a parameter never holds empty text and "/" fits no
    // row.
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

// An empty result from a match made by matchRoute means its pattern has no such parameter, because
// fit refuses empty values.
std::string RouteMatch::param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::optional<RouteMatch> matchRoute(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  // The size test spares "/" itself, which would otherwise become empty and break segmentsOf. One
  // slash is dropped at most: "/till//" becomes "/till/", whose empty last part fits nothing.
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  for (const RouteEntry& entry : routeTable()) {
    auto params = fit(entry.pattern, path);
    if (!params) continue;
    return RouteMatch{std::string(entry.pattern), entry.page, entry.workspacePage, entry.inAdminShell,
                      std::move(*params)};
  }
  return std::nullopt;
}

// The views point at the table's static text, so they stay valid after the vector is gone.
std::vector<std::string_view> routePatterns() {
  std::vector<std::string_view> patterns;
  for (const RouteEntry& entry : routeTable()) patterns.push_back(entry.pattern);
  return patterns;
}

std::optional<std::string> routeRedirect(const RouteMatch& match, std::string_view path) {
  // The path is compared as it was given, before any slash is dropped. "/superadmin/" still
  // matches the route but differs from the text, so it is sent to "/superadmin"; that exact path
  // passes, which keeps the route from redirecting to itself.
  if (match.page == RoutePage::superAdminMoved && path != "/superadmin") return "/superadmin";
  if (match.pattern == kCustomerAfterSales) return "/till/history";
  // A one-part path that no earlier row took ends up here, so an unknown word goes to the login
  // page unless isShopPhoneSegment accepts it.
  if (match.pattern == kStorePhone && !isShopPhoneSegment(match.param("storePhone"))) return "/login";
  return std::nullopt;
}

}  // namespace tamberlo
