/*
 * Keeps the workspace pages, their names and the route table in step. One test walks a
 * hand-written list of page, name and path, checking the names in both directions and the path
 * through matchRoute. The next starts from the route patterns, turns each into a sample path and
 * collects the pages reached, so a page without a route shows up. The last rules out shared names
 * and near misses. The back-office hub is the exception: it appears as the shell flag on a match
 * and not as a route's page.
 */
#include "core/router/workspace_page_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/router/route_match.hpp"

namespace tamberlo {
namespace {

// The path a pattern's ":name" segments filled with a value.
std::string samplePath(std::string_view pattern) {
  std::string path;
  // Reading begins after the pattern's leading slash, because the loop writes its own slash before
  // each segment.
  size_t start = 1;
  // Trace for /m/:storeId, 11 characters long: start 1 finds the slash at 2 and adds /m, start 3
  // finds none and adds /0812345678, start 12 ends the loop. Testing with <= also lets an empty
  // last segment through, so a trailing slash is kept.
  while (start <= pattern.size()) {
    // find returns npos, the largest size_t, when no slash is left; the smaller value is then the
    // pattern's end.
    const size_t slash = std::min(pattern.find('/', start), pattern.size());
    const std::string_view segment = pattern.substr(start, slash - start);
    path += '/';
    // The value has the form of a shop phone, so it also suits a pattern whose only segment is a
    // phone.
    path += segment.starts_with(':') ? std::string("0812345678") : std::string(segment);
    start = slash + 1;
  }
  return path;
}

// Every workspace page, each with the route the table shows it on.
struct PageRouteCase {
  WorkspacePage page;
  // Cannot be derived from the enum name: stickerPrinter is called sticker-printer, while the
  // other rows only raise the first letter.
  const char* name;
  // A concrete path and not a pattern, so the report page carries a value in its last segment.
  const char* path;
};

// Add a row here when the enum gains a page; the count check in the next test fails until then.
constexpr PageRouteCase kPageRouteCases[]{
    {WorkspacePage::adminPage, "AdminPage", "/admin"},
    {WorkspacePage::stickerPrinter, "sticker-printer", "/admin/price-tags/printer"},
    {WorkspacePage::adminShopReportPage, "AdminShopReportPage", "/admin/reports/detail/payments"},
    {WorkspacePage::accountingSharePage, "AccountingSharePage", "/admin/reports/share-tax"},
    {WorkspacePage::adminCouponReportPage, "AdminCouponReportPage", "/admin/reports/coupons"},
    {WorkspacePage::adminExpensesPage, "AdminExpensesPage", "/admin/expenses"},
    {WorkspacePage::adminExpiryReportPage, "AdminExpiryReportPage", "/admin/expiry-report"},
    {WorkspacePage::adminMembersPage, "AdminMembersPage", "/admin/members"},
    {WorkspacePage::adminNotificationsPage, "AdminNotificationsPage", "/admin/notifications"},
    {WorkspacePage::adminOrdersPage, "AdminOrdersPage", "/admin/orders"},
    {WorkspacePage::adminPackStockPage, "AdminPackStockPage", "/admin/pack-stock"},
    {WorkspacePage::adminPriceTagsPage, "AdminPriceTagsPage", "/admin/price-tags"},
    {WorkspacePage::adminProductsPage, "AdminProductsPage", "/admin/products/list"},
    {WorkspacePage::adminPurchaseTaxPage, "AdminPurchaseTaxPage", "/admin/purchase-tax"},
    {WorkspacePage::adminReportsPage, "AdminReportsPage", "/admin/reports"},
    {WorkspacePage::adminSalesDashboardPage, "AdminSalesDashboardPage", "/admin/reports/dashboard"},
    {WorkspacePage::adminSalesOverviewPage, "AdminSalesOverviewPage", "/admin/reports/sales"},
    {WorkspacePage::adminSalesProfitPage, "AdminSalesProfitPage", "/admin/reports/profit"},
    {WorkspacePage::adminSalesTaxReportPage, "AdminSalesTaxReportPage", "/admin/reports/sales-tax"},
    {WorkspacePage::adminServiceContactsPage, "AdminServiceContactsPage", "/admin/service-contacts"},
    {WorkspacePage::adminShopServicesReportPage, "AdminShopServicesReportPage", "/admin/reports/shop-services"},
    {WorkspacePage::adminStaffPage, "AdminStaffPage", "/admin/staff"},
    {WorkspacePage::adminStockCountPage, "AdminStockCountPage", "/admin/stock-count"},
    {WorkspacePage::adminStockWithdrawPage, "AdminStockWithdrawPage", "/admin/stock-withdraw"},
    {WorkspacePage::adminSunkCostPage, "AdminSunkCostPage", "/admin/sunk-cost"},
    {WorkspacePage::adminTaxBuyersPage, "AdminTaxBuyersPage", "/admin/tax-buyers"},
    {WorkspacePage::onlineOrderSettingsPage, "OnlineOrderSettingsPage", "/admin/settings/online-orders"},
    {WorkspacePage::priceCheckSetupPage, "PriceCheckSetupPage", "/admin/products/price-check"},
    {WorkspacePage::productsStockHubPage, "ProductsStockHubPage", "/admin/products"},
    {WorkspacePage::promotionsPage, "PromotionsPage", "/admin/promotions"},
    {WorkspacePage::salesAdjustmentSummaryPage, "SalesAdjustmentSummaryPage", "/admin/reports/adjustment-summary"},
    {WorkspacePage::salesHistoryPage, "SalesHistoryPage", "/till/history"},
    {WorkspacePage::settingsCouponPage, "SettingsCouponPage", "/admin/settings/coupons"},
    {WorkspacePage::settingsCouriersPage, "SettingsCouriersPage", "/admin/settings/couriers"},
    {WorkspacePage::settingsCustomerDisplayPage, "SettingsCustomerDisplayPage", "/admin/settings/customer-display"},
    {WorkspacePage::settingsEdcPage, "SettingsEdcPage", "/admin/settings/edc"},
    {WorkspacePage::settingsLocationPage, "SettingsLocationPage", "/admin/settings/location"},
    {WorkspacePage::settingsPaymentsPage, "SettingsPaymentsPage", "/admin/settings/payments"},
    {WorkspacePage::settingsPointsPage, "SettingsPointsPage", "/admin/settings/points"},
    {WorkspacePage::settingsPriceTagFormPage, "SettingsPriceTagFormPage", "/admin/settings/price-tag-form"},
    {WorkspacePage::settingsPrintersPage, "SettingsPrintersPage", "/admin/settings/printers"},
    {WorkspacePage::settingsPromptPayPage, "SettingsPromptPayPage", "/admin/settings/promptpay"},
    {WorkspacePage::settingsServiceFeesPage, "SettingsServiceFeesPage", "/admin/settings/service-fees"},
    {WorkspacePage::settingsShopPage, "SettingsShopPage", "/admin/settings/shop"},
    {WorkspacePage::settingsSoundPage, "SettingsSoundPage", "/admin/settings/sound"},
    {WorkspacePage::settingsTaxPage, "SettingsTaxPage", "/admin/settings/tax"},
    {WorkspacePage::systemSupportPage, "SystemSupportPage", "/admin/after-sales"},
    {WorkspacePage::tillPage, "TillPage", "/till"},
};

TEST(WorkspacePages, EveryPageHasItsNameAndItsRoute) {
  ASSERT_EQ(std::size(kPageRouteCases), kWorkspacePageCount) << "a page of the enum has no case here";
  for (const PageRouteCase& c : kPageRouteCases) {
    // Adds the page name to failures, since one loop covers the whole list.
    SCOPED_TRACE(c.name);
    // Both directions are checked, because the naming and the lookup could disagree.
    EXPECT_EQ(workspacePageName(c.page), c.name);
    EXPECT_EQ(workspacePageFromName(c.name), c.page);
    const auto match = matchRoute(c.path);
    ASSERT_TRUE(match) << c.path;
    EXPECT_EQ(match->page, RoutePage::workspace);
    // The back-office hub is the shell around its routes, not a route's page.
    if (c.page == WorkspacePage::adminPage) {
      EXPECT_TRUE(match->inAdminShell);
      EXPECT_EQ(match->workspacePage, std::nullopt);
    } else {
      EXPECT_EQ(match->workspacePage, c.page);
    }
  }
}

// The other way round: a page the route table shows is a page of the enum,
// and every page but the hub is some route's.
TEST(WorkspacePages, TheRouteTableShowsEveryPageButTheHub) {
  // A set, since more than one pattern may lead to the same page.
  std::set<WorkspacePage> routed;
  bool shell = false;
  for (const std::string_view pattern : routePatterns()) {
    const auto match = matchRoute(samplePath(pattern));
    ASSERT_TRUE(match) << pattern;
    if (match->workspacePage) routed.insert(*match->workspacePage);
    // One match inside the admin shell is enough: it stands for the hub, which the loop below
    // leaves out.
    shell = shell || match->inAdminShell;
  }
  EXPECT_TRUE(shell);
  for (const WorkspacePage page : allWorkspacePages()) {
    if (page == WorkspacePage::adminPage) continue;
    EXPECT_TRUE(routed.contains(page)) << workspacePageName(page);
  }
}

TEST(WorkspacePages, NamesAreExactAndDistinct) {
  std::set<std::string_view> names;
  for (const WorkspacePage page : allWorkspacePages()) {
    // insert gives false in second when the name is already there; two pages sharing a name could
    // not be told apart by lookup.
    EXPECT_TRUE(names.insert(workspacePageName(page)).second) << workspacePageName(page);
  }
  // These differ from a real name by case or a trailing blank, or are empty, so the lookup may
  // neither fold case nor trim.
  for (const char* name : {"tillpage", "TillPage ", "", "Sticker-Printer", "adminPage"}) {
    EXPECT_EQ(workspacePageFromName(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace tamberlo
