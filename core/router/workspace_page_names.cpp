/*
 * Ties each workspace page to its text name through one constexpr table, read in both directions:
 * by index from page to name, and by a linear search from name to page. The index lookup relies on
 * the table following the enum, which a compile-time check enforces. requireWorkspacePage builds
 * on the optional search and turns a miss into an exception. Report kinds have their own lookup,
 * which falls back to a default instead of failing.
 */
#include "core/router/workspace_page_names.hpp"

#include <algorithm>

namespace tamberlo {
namespace {

// The name views a string literal, so what workspacePageName returns stays valid for the whole
// run.
struct WorkspacePageNameEntry {
  WorkspacePage page;
  std::string_view name;
};

// The one place a workspace page's name is written.
constexpr std::array<WorkspacePageNameEntry, kWorkspacePageCount> kWorkspacePageNames{{
    {WorkspacePage::adminPage, "AdminPage"},
    {WorkspacePage::stickerPrinter, "sticker-printer"},
    {WorkspacePage::adminShopReportPage, "AdminShopReportPage"},
    {WorkspacePage::accountingSharePage, "AccountingSharePage"},
    {WorkspacePage::adminCouponReportPage, "AdminCouponReportPage"},
    {WorkspacePage::adminExpensesPage, "AdminExpensesPage"},
    {WorkspacePage::adminExpiryReportPage, "AdminExpiryReportPage"},
    {WorkspacePage::adminMembersPage, "AdminMembersPage"},
    {WorkspacePage::adminNotificationsPage, "AdminNotificationsPage"},
    {WorkspacePage::adminOrdersPage, "AdminOrdersPage"},
    {WorkspacePage::adminPackStockPage, "AdminPackStockPage"},
    {WorkspacePage::adminPriceTagsPage, "AdminPriceTagsPage"},
    {WorkspacePage::adminProductsPage, "AdminProductsPage"},
    {WorkspacePage::adminPurchaseTaxPage, "AdminPurchaseTaxPage"},
    {WorkspacePage::adminReportsPage, "AdminReportsPage"},
    {WorkspacePage::adminSalesDashboardPage, "AdminSalesDashboardPage"},
    {WorkspacePage::adminSalesOverviewPage, "AdminSalesOverviewPage"},
    {WorkspacePage::adminSalesProfitPage, "AdminSalesProfitPage"},
    {WorkspacePage::adminSalesTaxReportPage, "AdminSalesTaxReportPage"},
    {WorkspacePage::adminServiceContactsPage, "AdminServiceContactsPage"},
    {WorkspacePage::adminShopServicesReportPage, "AdminShopServicesReportPage"},
    {WorkspacePage::adminStaffPage, "AdminStaffPage"},
    {WorkspacePage::adminStockCountPage, "AdminStockCountPage"},
    {WorkspacePage::adminStockWithdrawPage, "AdminStockWithdrawPage"},
    {WorkspacePage::adminSunkCostPage, "AdminSunkCostPage"},
    {WorkspacePage::adminTaxBuyersPage, "AdminTaxBuyersPage"},
    {WorkspacePage::onlineOrderSettingsPage, "OnlineOrderSettingsPage"},
    {WorkspacePage::priceCheckSetupPage, "PriceCheckSetupPage"},
    {WorkspacePage::productsStockHubPage, "ProductsStockHubPage"},
    {WorkspacePage::promotionsPage, "PromotionsPage"},
    {WorkspacePage::salesAdjustmentSummaryPage, "SalesAdjustmentSummaryPage"},
    {WorkspacePage::salesHistoryPage, "SalesHistoryPage"},
    {WorkspacePage::settingsCouponPage, "SettingsCouponPage"},
    {WorkspacePage::settingsCouriersPage, "SettingsCouriersPage"},
    {WorkspacePage::settingsCustomerDisplayPage, "SettingsCustomerDisplayPage"},
    {WorkspacePage::settingsEdcPage, "SettingsEdcPage"},
    {WorkspacePage::settingsLocationPage, "SettingsLocationPage"},
    {WorkspacePage::settingsPaymentsPage, "SettingsPaymentsPage"},
    {WorkspacePage::settingsPointsPage, "SettingsPointsPage"},
    {WorkspacePage::settingsPriceTagFormPage, "SettingsPriceTagFormPage"},
    {WorkspacePage::settingsPrintersPage, "SettingsPrintersPage"},
    {WorkspacePage::settingsPromptPayPage, "SettingsPromptPayPage"},
    {WorkspacePage::settingsServiceFeesPage, "SettingsServiceFeesPage"},
    {WorkspacePage::settingsShopPage, "SettingsShopPage"},
    {WorkspacePage::settingsSoundPage, "SettingsSoundPage"},
    {WorkspacePage::settingsTaxPage, "SettingsTaxPage"},
    {WorkspacePage::systemSupportPage, "SystemSupportPage"},
    {WorkspacePage::tillPage, "TillPage"},
}};

// The table is in the enum's order, so a page is its own index.
constexpr bool workspacePageNamesInOrder() {
  // A swapped row fails because its page no longer equals its index. A forgotten row fails too:
  // the array has a fixed size, so its last element would be zero-filled, with page 0 and an empty
  // name.
  for (std::size_t i = 0; i < kWorkspacePageNames.size(); ++i) {
    if (static_cast<std::size_t>(kWorkspacePageNames[i].page) != i || kWorkspacePageNames[i].name.empty()) return false;
  }
  return true;
}
// The table's size comes from tillPage, so tillPage must remain the last enumerator. A page added
// after it would lie outside the count, and this check would not notice.
static_assert(workspacePageNamesInOrder(), "every workspace page has its name, in the enum's order");

}  // namespace

const std::array<WorkspacePage, kWorkspacePageCount>& allWorkspacePages() {
  // The lambda runs at compile time, and the static storage keeps the returned reference valid for
  // every caller.
  static constexpr auto pages = [] {
    std::array<WorkspacePage, kWorkspacePageCount> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = kWorkspacePageNames[i].page;
    return all;
  }();
  return pages;
}

std::string_view workspacePageName(WorkspacePage page) {
  // The checked at() throws std::out_of_range for a value cast from outside the table instead of
  // reading past its end.
  return kWorkspacePageNames.at(static_cast<std::size_t>(page)).name;
}

// The base class is initialised first, so the message copies the name before it is moved into
// name_.
UnknownWorkspacePage::UnknownWorkspacePage(std::string name)
    : std::invalid_argument("Invalid argument (name): Unknown workspace page: \"" + name + "\""),
      name_(std::move(name)) {}

std::optional<WorkspacePage> workspacePageFromName(std::string_view name) {
  // The first row with the name wins, so names have to be distinct for each page to be found by
  // its own. "sticker-printer" shows that a name cannot be derived from its enumerator.
  const auto it = std::find_if(kWorkspacePageNames.begin(), kWorkspacePageNames.end(),
                               [name](const WorkspacePageNameEntry& entry) { return entry.name == name; });
  if (it == kWorkspacePageNames.end()) return std::nullopt;
  return it->page;
}

// For callers to whom an unknown name is an error; where it is an expected case,
// workspacePageFromName reports it without throwing.
WorkspacePage requireWorkspacePage(std::string_view name) {
  const auto page = workspacePageFromName(name);
  if (!page) throw UnknownWorkspacePage(std::string(name));
  return *page;
}

std::string shopReportKindForPath(std::string_view value) {
  auto it = std::find(kShopReportKindNames.begin(), kShopReportKindNames.end(), value);
  // The fallback is whatever stands first in kShopReportKindNames, so reordering that array
  // changes the default. An empty value or "Daily" finds no exact match and gives "daily".
  return std::string(it == kShopReportKindNames.end() ? kShopReportKindNames[0] : *it);
}

}  // namespace tamberlo
