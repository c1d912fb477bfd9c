/*
 * Fills two argument bundles for back-office pages, staff access and report stores, from one shop
 * services hub.
 */
#pragma once
// The back-office pages' parts over a test's hub, reached as the app's
// compositions reach them.
#include "app/shop_services_composition.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "features/admin/reports/report_page_services.hpp"

namespace tamberlo::testing {

inline StaffAccess staffAccessOf(ShopServicesComposition& hub) {
  return {.session = hub.sessionProvider,
          .permissions = hub.staffPermissionsProvider(),
          .isShopOwner = hub.isShopOwnerProvider()};
}

inline ReportStores reportStoresOf(ShopServicesComposition& hub) {
  // The lambdas hold the hub by reference and call its providers when a page asks, so the hub must
  // outlive the bundle. The reference return types are written out because a deduced type would
  // drop the reference and try to return a copy of the store.
  return {.shifts = [&hub]() -> ShiftStore& { return hub.shiftStoreProvider(); },
          .expenses = [&hub]() -> ExpenseStore& { return hub.expenseStoreProvider(); },
          .withdrawals = [&hub]() -> StockWithdrawStore& { return hub.stockWithdrawStoreProvider(); },
          .afterSales = [&hub]() -> AfterSalesStore& { return hub.afterSalesStoreProvider(); },
          .purchaseTax = [&hub]() -> StateHolder<std::vector<PurchaseTaxEntry>>& { return hub.purchaseTaxProvider(); },
          .tables = [&hub] { return ShopReportTableService(hub.scheduler(), hub.stockLedgerProvider(), hub.catalog); }};
}

}  // namespace tamberlo::testing
