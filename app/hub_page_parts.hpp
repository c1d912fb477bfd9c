#pragma once

#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "app/till_state_access_over.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/setting_checks.hpp"
#include "services/catalog/import/product_import.hpp"
#include "services/members/member_import.hpp"

namespace tamberlo {

// Reads one of the hub's parts at each call, so a part the hub makes at its
// first read is still made only when a page first uses it.
template <auto Provider>
auto hubPart(ShopServicesComposition& hub) {
  return [&hub]() -> decltype(auto) { return (hub.*Provider)(); };
}

// The settings checks over the hub's session, owner flag and rights, read
// at each check.
inline SettingChecks settingChecksOver(ShopServicesComposition& hub) {
  return {.isCurrentOwner = [&hub](const auto& session) { return isCurrentShopOwner(staffAccessOver(hub), session); },
          .allowOwner =
              [&hub](const QWidget* context, const auto& session) {
                return allowShopOwnerSetting(staffAccessOver(hub), context, session);
              },
          .allowStaff =
              [&hub](const QWidget* context, StaffPermission permission) {
                return allowStaffSetting(staffAccessOver(hub), context, permission);
              }};
}

// The report pages' stores, each reached when a report first reads it.
inline ReportStores reportStoresOver(ShopServicesComposition& hub, Scheduler& scheduler) {
  return {.shifts = [&hub]() -> ShiftStore& { return hub.shiftStoreProvider(); },
          .expenses = [&hub]() -> ExpenseStore& { return hub.expenseStoreProvider(); },
          .withdrawals = [&hub]() -> StockWithdrawStore& { return hub.stockWithdrawStoreProvider(); },
          .afterSales = [&hub]() -> AfterSalesStore& { return hub.afterSalesStoreProvider(); },
          .purchaseTax = [&hub]() -> StateHolder<std::vector<PurchaseTaxEntry>>& { return hub.purchaseTaxProvider(); },
          .tables = [&hub,
                     &scheduler] { return ShopReportTableService(scheduler, hub.stockLedgerProvider(), hub.catalog); }};
}

// The member file import over the composition's holders and member store;
// the cart's member chip follows the members it changes.
inline MemberImport memberImportOver(ShopServicesComposition& hub, Scheduler& scheduler) {
  return MemberImport({.scheduler = scheduler,
                       .clock = hub.clock(),
                       .members = hub.membersProvider,
                       .pointsHistory = hub.memberPointsHistoryProvider,
                       .store = [&hub]() -> MemberStore& { return hub.memberStoreProvider(); },
                       .changed = [cart = tillStateAccessOf(hub).cart](
                                      const std::vector<Member>& changed) { followCartMember(cart, changed); }});
}

// The product file import over the catalogue, the stock ledger and the
// shop's product patches.
inline ProductImport productImportOver(ShopServicesComposition& hub, Scheduler& scheduler,
                                       ShopProductPatchStore& patches) {
  return ProductImport({.scheduler = scheduler,
                        .clock = hub.clock(),
                        .catalog = hub.catalog,
                        .ledger = hub.stockLedgerProvider(),
                        .patches = patches});
}

// The hub's printer devices, each made at its first use.
inline PrinterDevices printerDevicesOf(ShopServicesComposition& hub) {
  return {.probe = hubPart<&ShopServicesComposition::printerProbeProvider>(hub),
          .bluetoothStickers = hubPart<&ShopServicesComposition::bluetoothStickerPrinterProvider>(hub),
          .niimbotStickers = hubPart<&ShopServicesComposition::niimbotStickerPrinterProvider>(hub),
          .directStickers = hubPart<&ShopServicesComposition::directStickerPrinterProvider>(hub),
          .cardReader = hubPart<&ShopServicesComposition::thaiIdCardReaderProvider>(hub)};
}

}  // namespace tamberlo
