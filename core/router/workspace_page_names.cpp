#include "core/router/workspace_page_names.hpp"

#include <algorithm>
#include <iterator>

namespace tamberlo {
namespace {

constexpr std::string_view kWorkspacePages[]{
    "AdminPage",
    "sticker-printer",
    "AdminShopReportPage",
    "AccountingSharePage",
    "AdminCouponReportPage",
    "AdminExpensesPage",
    "AdminExpiryReportPage",
    "AdminMembersPage",
    "AdminNotificationsPage",
    "AdminOrdersPage",
    "AdminPackStockPage",
    "AdminPriceTagsPage",
    "AdminProductsPage",
    "AdminPurchaseTaxPage",
    "AdminReportsPage",
    "AdminSalesDashboardPage",
    "AdminSalesOverviewPage",
    "AdminSalesProfitPage",
    "AdminSalesTaxReportPage",
    "AdminServiceContactsPage",
    "AdminShopServicesReportPage",
    "AdminStaffPage",
    "AdminStockCountPage",
    "AdminStockWithdrawPage",
    "AdminSunkCostPage",
    "AdminTaxBuyersPage",
    "OnlineOrderSettingsPage",
    "PriceCheckSetupPage",
    "ProductsStockHubPage",
    "PromotionsPage",
    "SalesAdjustmentSummaryPage",
    "SalesHistoryPage",
    "SettingsCouponPage",
    "SettingsCouriersPage",
    "SettingsCustomerDisplayPage",
    "SettingsEdcPage",
    "SettingsLocationPage",
    "SettingsPaymentsPage",
    "SettingsPointsPage",
    "SettingsPriceTagFormPage",
    "SettingsPrintersPage",
    "SettingsPromptPayPage",
    "SettingsServiceFeesPage",
    "SettingsShopPage",
    "SettingsSoundPage",
    "SettingsTaxPage",
    "SystemSupportPage",
    "TillPage",
};

}  // namespace

UnknownWorkspacePage::UnknownWorkspacePage(std::string name)
    : std::invalid_argument("Invalid argument (name): Unknown workspace page: \"" + name + "\""),
      name_(std::move(name)) {}

bool isWorkspacePageName(std::string_view name) {
  return std::find(std::begin(kWorkspacePages), std::end(kWorkspacePages), name) != std::end(kWorkspacePages);
}

void requireWorkspacePageName(std::string_view name) {
  if (!isWorkspacePageName(name)) throw UnknownWorkspacePage(std::string(name));
}

std::string shopReportKindForPath(std::string_view value) {
  auto it = std::find(kShopReportKindNames.begin(), kShopReportKindNames.end(), value);
  return std::string(it == kShopReportKindNames.end() ? kShopReportKindNames[0] : *it);
}

}  // namespace tamberlo
