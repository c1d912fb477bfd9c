/*
 * Carries out voids, corrections, member changes and reprints of bills held in the sale queue, and
 * turns the outcome into a BillChangeResult. The public methods hand a copy of their parts to free
 * coroutines, so the work does not depend on the service object staying alive, though the objects
 * the parts refer to must. Each coroutine reads the stored row afresh or relies on the queue's
 * answer, since the bill may have changed after the screen showed it. Voids and corrections store
 * the row with its stock levels first and refresh the catalogue only afterwards.
 */
#include "services/bills/bill_management_service.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/log/logger.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/bill_stock_change.hpp"

namespace tamberlo {

namespace {

using BillOutcome = BillChangeResult::Outcome;

BillChangeResult billAnswer(BillOutcome outcome, std::string message = {}, SaleRow bill = nullptr) {
  return {.outcome = outcome, .message = std::move(message), .bill = std::move(bill)};
}

// The answer carries no bill, only the prefixed error text.
BillChangeResult billFailure(const std::exception_ptr& error) {
  return billAnswer(BillOutcome::failed, BillManagementService::kFailedPrefix + errorText(error));
}

// One terminal payment is enough: a bill split into 100 in cash and 200 by card counts as a
// card-terminal bill.
bool paidByCardTerminal(const Sale& sale) {
  for (const PaymentSplit& payment : sale.payments) {
    if (payment.edc) return true;
  }
  return false;
}

// The catalogue shows the ledger's levels of the products the change moved.
void showMovedStock(CatalogProviders& catalog, const StockLedger& ledger, const BillStockChange& change) {
  if (!change.stockMoved) return;
  CatalogIndex& index = catalog.catalogIndexProvider();
  // The level is copied from the ledger and not added as a difference, so showing the same change
  // twice gives the same figure. Products the catalogue does not hold are passed over, and
  // listeners are touched once after the loop.
  for (const std::string& id : change.changed) {
    const Product* product = index.byId(id);
    if (!product) continue;
    index.upsert(product->copyWith({.stock = ledger.of(id)}));
  }
  touchCatalog(catalog);
}

// Sound, notification and upload of a bill this device has just voided.
void announceVoid(const BillManagementService::Parts& parts, const Sale& voided, const std::string& reason) {
  // The void is already stored at this point, so a sound that fails must not turn the answer into
  // a failure.
  parts.sound.play(PosSoundEvent::voidSale).onError([](std::exception_ptr) {});
  parts.notifications.logShopNotification("เหตุผล " + reason, "ยกเลิกใบเสร็จ", ShopNotificationType::voidReceipt,
                                          {.amount = voided.total, .receiptNo = voided.receiptNo});
  // An upload can fail in two ways: the call may throw before it returns a future, caught here, or
  // the future may fail later, answered by onError. Neither undoes the void.
  try {
    parts.pushSale(voided).onError([](std::exception_ptr) { return false; });
  } catch (...) {
    parts.logger.debug("voided bill upload not started: " + errorText(std::current_exception()));
  }
}

// Takes the parts by value: the caller may be gone before the queue answers.
Future<BillChangeResult> voidStoredBill(BillManagementService::Parts parts, BillVoidRequest request) {
  const std::string reason = trimWhitespace(request.reason);
  if (reason.empty()) co_return billAnswer(BillOutcome::skipped);
  try {
    // The voided row and the levels of the goods put back are stored together.
    const Future<BillStockChange> voiding =
        voidBillWithStock(parts.queue, parts.ledger, parts.levels, request.saleId, request.storeId, reason);
    const BillStockChange change = co_await voiding;
    // A bill voided meanwhile by another path comes back as it was stored.
    if (!change.made || !change.bill) co_return billAnswer(BillOutcome::skipped, "", change.bill);
    showMovedStock(parts.catalog, parts.ledger, change);
    announceVoid(parts, *change.bill, reason);
    co_return billAnswer(BillOutcome::changed, "", change.bill);
  } catch (...) {
    co_return billFailure(std::current_exception());
  }
}

Future<BillChangeResult> editStoredBill(BillManagementService::Parts parts, BillEditRequest request) {
  // Voided bills and returns end silently, before the check that answers with a text.
  const SaleRow stored = parts.queue.get(request.saleId, request.storeId);
  if (!stored || stored->status == SaleStatus::voided || stored->returnInfo) co_return billAnswer(BillOutcome::skipped);
  if (!stored->canEditBill() || !parts.rights.value().contains(StaffPermission::editBill)) {
    co_return billAnswer(BillOutcome::refused, BillManagementService::kStaleEdit, stored);
  }
  // Totals are worked out from the stored row with the edited lines, not taken from the request,
  // which carries only lines and a discount.
  const Sale corrected = parts.reprice(*stored, request.lines, request.billDiscount);
  try {
    // The corrected row and the levels its line delta moved are stored together.
    const Future<BillStockChange> editing = editBillWithStock(parts.queue, parts.ledger, parts.levels, corrected);
    const BillStockChange change = co_await editing;
    showMovedStock(parts.catalog, parts.ledger, change);
    co_return billAnswer(BillOutcome::changed, "", change.bill);
  } catch (...) {
    co_return billFailure(std::current_exception());
  }
}

Future<BillChangeResult> setBillMember(BillManagementService::Parts parts, BillMemberRequest request) {
  const SaleRow stored = parts.queue.get(request.saleId, request.storeId);
  if (!stored || !stored->canEditBill() || !parts.rights.value().contains(StaffPermission::editBill)) {
    co_return billAnswer(BillOutcome::skipped, "", stored);
  }
  const std::optional<Member>& member = request.member;
  // A member without a name is written with an empty one, because an unset option leaves the old
  // value and the former member's name would stay. Removal needs its own flag for the same reason.
  // Both paths mark the row as not yet synced.
  const Sale changed = member ? stored->copyWith({.memberId = member->id,
                                                  .memberPhone = member->phone,
                                                  .memberName = member->name.value_or(""),
                                                  .cloudSynced = false})
                              : stored->copyWith({.clearMember = true, .cloudSynced = false});
  try {
    co_await parts.queue.update(changed);
  } catch (...) {
    co_return billFailure(std::current_exception());
  }
  // The row is read again so that the answer shows what the queue holds after the update.
  co_return billAnswer(BillOutcome::changed, member ? "บันทึกสมาชิกในบิลแล้ว" : "ลบสมาชิกออกจากบิลแล้ว",
                       parts.queue.get(request.saleId, request.storeId));
}

Future<BillChangeResult> reprintBill(BillManagementService::Parts parts, BillReprintRequest request) {
  const SaleRow bill = parts.queue.get(request.saleId, request.storeId);
  if (!bill) co_return billAnswer(BillOutcome::skipped);
  // One copy of the settings serves both the printer check and the print, so a change during
  // printing does not mix the two.
  const ShopSettings settings = parts.settings.value();
  if (!settings.slipPrinter.device.enabled) {
    co_return billAnswer(BillOutcome::refused, BillManagementService::kPrinterOff, bill);
  }
  ReceiptPrintOptions options{.shopName = settings.shopName, .printPromptPayQr = request.promptPayQr};
  options.printTransferQr = request.transferQr;
  try {
    co_await parts.printer.printSale(*bill, options);
  } catch (...) {
    // Unlike a failed void or edit, this answer still carries the bill, which printing does not
    // alter.
    co_return billAnswer(BillOutcome::failed, "พิมพ์ใบเสร็จไม่สำเร็จ: " + errorText(std::current_exception()), bill);
  }
  co_return billAnswer(BillOutcome::changed, "พิมพ์ใบเสร็จ " + bill->receiptNo + " แล้ว", bill);
}

}  // namespace

// The right is checked first, so a staff member without it gets no bill back. A bill with goods
// already returned is skipped just like a voided one. Card-terminal payment is tested last, so its
// message appears only for a bill that could otherwise be voided.
BillChangeResult BillManagementService::checkVoid(const std::string& saleId, const std::string& storeId) const {
  if (!parts_.rights.value().contains(StaffPermission::voidBill)) return billAnswer(BillOutcome::skipped);
  const SaleRow bill = parts_.queue.get(saleId, storeId);
  if (!bill || bill->status == SaleStatus::voided || bill->returnInfo || bill->hasReturns()) {
    return billAnswer(BillOutcome::skipped, "", bill);
  }
  if (paidByCardTerminal(*bill)) return billAnswer(BillOutcome::refused, kCardTerminalVoid, bill);
  return billAnswer(BillOutcome::changed, "", bill);
}

Future<BillChangeResult> BillManagementService::voidBill(BillVoidRequest request) const {
  // The check is repeated here because time passes while the reason is typed. A refusal comes back
  // as an already completed future, and nothing is queued.
  const BillChangeResult allowed = checkVoid(request.saleId, request.storeId);
  if (!allowed.ok()) return Future<BillChangeResult>::value(allowed);
  return voidStoredBill(parts_, std::move(request));
}

Future<BillChangeResult> BillManagementService::saveEdit(BillEditRequest request) const {
  return editStoredBill(parts_, std::move(request));
}

Future<BillChangeResult> BillManagementService::setMember(BillMemberRequest request) const {
  return setBillMember(parts_, std::move(request));
}

Future<BillChangeResult> BillManagementService::reprint(BillReprintRequest request) const {
  return reprintBill(parts_, std::move(request));
}

}  // namespace tamberlo
