#include "features/till/history/bill_void.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/catalog_stock_patch.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/history/cancel_reason_dialog.hpp"
#include "features/till/parts/till_notice.hpp"
#include "services/sync/bill_stock_change.hpp"

namespace tamberlo {

namespace {

bool paidByCardTerminal(const Sale& sale) {
  for (const PaymentSplit& payment : sale.payments) {
    if (payment.edc) return true;
  }
  return false;
}

// Sound, notification and upload of a bill this device has just voided.
void announceVoid(const SalesHistoryServices& services, const Sale& voided, const std::string& reason) {
  TillProviders& hub = services.hub;
  hub.posSoundServiceProvider().play(PosSoundEvent::voidSale).onError([](std::exception_ptr) {});
  hub.shopNotificationLogProvider().logShopNotification("เหตุผล " + reason, "ยกเลิกใบเสร็จ",
                                                        ShopNotificationType::voidReceipt,
                                                        {.amount = voided.total, .receiptNo = voided.receiptNo});
  // The queue keeps the bill pending; the regular upload retries it.
  try {
    hub.saleServices().pushSale(voided).onError([](std::exception_ptr) { return false; });
  } catch (...) {
    hub.logger().debug("voided bill upload not started: " + errorText(std::current_exception()));
  }
}

}  // namespace

Future<void> cancelBill(const SalesHistoryServices& given, const SaleDetailHost& givenHost, const std::string& givenId,
                        const std::string& givenStore) {
  const SalesHistoryServices services = given;
  const SaleDetailHost host = givenHost;
  const std::string saleId = givenId;
  const std::string storeId = givenStore;
  TillProviders& hub = services.hub;
  MemorySaleQueue& queue = hub.saleQueueProvider();
  if (!hub.staffPermissionsProvider().value().contains(StaffPermission::voidBill)) co_return;
  const SaleRow bill = queue.get(saleId, storeId);
  if (!bill || bill->status == SaleStatus::voided || bill->returnInfo || bill->hasReturns()) co_return;
  if (paidByCardTerminal(*bill)) {
    showTillNotice(host.page, "บิล EDC ต้องยืนยัน void/คืนเงินจริงจากผู้ให้บริการก่อน ไม่สามารถยกเลิกเฉพาะใน POS ได้");
    co_return;
  }
  const std::optional<std::string> asked = co_await askCancelReason(host.page, !bill->canEditBill());
  const std::string reason = asked ? trimWhitespace(*asked) : std::string();
  if (reason.empty() || !host.shown()) co_return;
  host.setBusy(true);
  std::exception_ptr failure;
  try {
    // Only a void this call made puts stock back and is announced; a bill
    // voided meanwhile by another path comes back as it was stored. The
    // voided row and the levels of the goods put back are stored together.
    const Future<BillStockChange> voiding =
        voidBillWithStock(queue, hub.stockLedgerProvider(), hub.stockLevelStoreProvider(), saleId, storeId, reason);
    const BillStockChange change = co_await voiding;
    if (change.made && change.bill) {
      if (change.stockMoved) patchCatalogStock(hub, change.changed);
      announceVoid(services, *change.bill, reason);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (host.shown()) host.setBusy(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tamberlo
