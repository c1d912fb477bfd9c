#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamberlo {

// The pages the workspace registry builds: the till, the sales history and
// every back-office page. The router, the registrations and the titles name
// a page by this enum, so a misspelt page does not compile.
enum class WorkspacePage {
  adminPage,
  stickerPrinter,
  adminShopReportPage,
  accountingSharePage,
  adminCouponReportPage,
  adminExpensesPage,
  adminExpiryReportPage,
  adminMembersPage,
  adminNotificationsPage,
  adminOrdersPage,
  adminPackStockPage,
  adminPriceTagsPage,
  adminProductsPage,
  adminPurchaseTaxPage,
  adminReportsPage,
  adminSalesDashboardPage,
  adminSalesOverviewPage,
  adminSalesProfitPage,
  adminSalesTaxReportPage,
  adminServiceContactsPage,
  adminShopServicesReportPage,
  adminStaffPage,
  adminStockCountPage,
  adminStockWithdrawPage,
  adminSunkCostPage,
  adminTaxBuyersPage,
  onlineOrderSettingsPage,
  priceCheckSetupPage,
  productsStockHubPage,
  promotionsPage,
  salesAdjustmentSummaryPage,
  salesHistoryPage,
  settingsCouponPage,
  settingsCouriersPage,
  settingsCustomerDisplayPage,
  settingsEdcPage,
  settingsLocationPage,
  settingsPaymentsPage,
  settingsPointsPage,
  settingsPriceTagFormPage,
  settingsPrintersPage,
  settingsPromptPayPage,
  settingsServiceFeesPage,
  settingsShopPage,
  settingsSoundPage,
  settingsTaxPage,
  systemSupportPage,
  tillPage,
};

inline constexpr std::size_t kWorkspacePageCount = static_cast<std::size_t>(WorkspacePage::tillPage) + 1;

// Every workspace page, in the order of the enum.
const std::array<WorkspacePage, kWorkspacePageCount>& allWorkspacePages();

// The page's name as the registry knows it ("AdminStaffPage",
// "sticker-printer").
std::string_view workspacePageName(WorkspacePage page);

// A page name outside the workspace table.
class UnknownWorkspacePage : public std::invalid_argument {
 public:
  explicit UnknownWorkspacePage(std::string name);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The page of exactly that name (letter case counts); none for another.
std::optional<WorkspacePage> workspacePageFromName(std::string_view name);
// Throws UnknownWorkspacePage for a name outside the table.
WorkspacePage requireWorkspacePage(std::string_view name);

// The detailed report kinds by name, in the order of their enumeration.
inline constexpr std::array<std::string_view, 20> kShopReportKindNames{
    "daily",          "receipts",    "products",      "categories", "payments", "staff",       "members",
    "memberBalances", "expiry",      "points",        "credit",     "expenses", "purchaseTax", "shifts",
    "cashMoves",      "withdrawals", "cancellations", "delivery",   "stock",    "afterSales",
};

// The detailed report kind a "/admin/reports/detail/:kind" value opens: the
// kind of exactly that name, else "daily".
std::string shopReportKindForPath(std::string_view value);

}  // namespace tamberlo
