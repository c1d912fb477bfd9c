/*
 * Fills the sale completion's ports with lambdas over the hub, so the completion works without
 * knowing the hub. A sale enters through the queue port, which stores it together with its stock
 * take and then updates the catalogue. The post-pay port runs the staged pipeline with callbacks
 * for stock, upload and a failed print. Both paths report moved stock through the same helper,
 * which patches the catalogue and starts the low-stock check.
 */
#include "app/till_sale_ports.hpp"

#include "app/shop_services_composition.hpp"
#include "app/till_state_access_over.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "services/catalog/catalog_stock_patch.hpp"
#include "services/sync/post_pay_pipeline.hpp"
#include "services/sync/take_sale_off_stock.hpp"

namespace tamberlo {
namespace {

// New levels into the catalogue, then the low-stock check, not awaited: the
// alerts report their own failures.
void onSaleStockChanged(ShopServicesComposition& hub, const StockLedger::ChangedIds& changed) {
  // The patch is made before the low-stock check starts, so the catalogue already carries the new
  // levels by then.
  patchCatalogStock(hub.catalog, hub.stockLedgerProvider(), changed);
  // Taken out on its own because the callback below can run after this function has returned.
  // Capturing it by reference binds to the logger itself, not to this local name.
  Logger& logger = hub.logger();
  // The ids go over as a fresh vector, not as a reference to `changed`, which belongs to the
  // caller.
  hub.saleServices()
      .checkLowStock(std::vector<std::string>(changed.begin(), changed.end()))
      .onComplete([&logger](const Future<void>& done) {
        // A failed check ends here as a debug line; neither the stored sale nor the post-pay
        // pipeline sees the error.
        if (done.hasError()) logger.debug("checkAndLogLowStock: " + errorText(done.exception()));
      });
}

// The sale stored with its stock taken off and the texts alongside in the
// same commit, then the catalogue following the moved levels.
Future<void> enqueueTakingStock(ShopServicesComposition& hub, const Sale& given,
                                const MemorySaleQueue::CommitTexts& givenAlongside) {
  // Both arguments are copied into the coroutine's frame before the first suspension. They arrive
  // as references, and the queue port's lambda passes its own by-value parameters, which are gone
  // once it has returned the future.
  const Sale sale = given;
  MemorySaleQueue::CommitTexts alongside = givenAlongside;
  // Shared between the stock take, which is passed a pointer to it, and this coroutine, which
  // reads the ids after the commit. Shared ownership keeps the set alive for whichever of the two
  // ends last.
  auto changed = std::make_shared<StockLedger::ChangedIds>();
  const Future<void> storing = hub.saleQueueProvider().enqueue(
      sale, newSaleStockTake(hub.stockLedgerProvider(), hub.stockLevelStoreProvider(), changed), std::move(alongside));
  // If storing fails, the exception leaves through the returned future and the next line is
  // skipped, so the catalogue never shows stock taken for a sale that was not stored.
  co_await storing;
  // A sale that moved no levels leaves the set empty and causes neither a catalogue patch nor a
  // low-stock check.
  if (!changed->empty()) onSaleStockChanged(hub, *changed);
}

// Runs what follows a payment by wiring the hub's stores, printer and cloud push into a pipeline.
// The callbacks keep references to the hub's objects, so the hub must outlive the work started
// here.
void startPostPay(ShopServicesComposition& hub, const Sale& sale) {
  const TillSaleServices& services = hub.saleServices();
  // The scope is dereferenced further down, so a missing one is reported as a wiring error before
  // the pipeline is built and before its stages start.
  if (!services.scope) throw std::logic_error("the sale services carry no cloud scope");
  // A copy of the push function, so the upload callback does not depend on the `services`
  // reference after this function returns.
  auto push = services.pushSale;
  PostPayPipeline::Callbacks callbacks{
      .stockChanged = [&hub](const StockLedger::ChangedIds& changed) { onSaleStockChanged(hub, changed); },
      .upload = [push](const Sale& current) -> Future<void> {
        // The push answers with a flag, while the upload callback signals failure by exception.
        // With true the future completes normally; with false it fails with a StateError, so an
        // unwritten sale does not pass as uploaded.
        return push(current).then([](bool written) {
          if (!written) throw StateError("sale cloud push failed");
        });
      },
      .printFailed =
          [&flash = hub.tillFlashMessageProvider](const Sale& printed, std::exception_ptr) {
            // The Thai text says that the receipt with this number failed to print and can be
            // reprinted from the sales history. The exception itself is left unnamed and unused,
            // so the cashier sees no cause.
            flash.set("พิมพ์ใบเสร็จ " + printed.receiptNo + " ไม่สำเร็จ — กดพิมพ์ซ้ำในประวัติขาย");
          }};
  // The pipeline is a temporary that is destroyed at the end of this statement, so work that
  // runStaged leaves running must not refer back to it.
  PostPayPipeline(hub.tillSchedulerProvider(), hub.saleQueueProvider(), hub.stockLedgerProvider(),
                  hub.stockLevelStoreProvider(), hub.receiptPrinterProvider(), *services.scope, std::move(callbacks))
      .runStaged(sale);
}

}  // namespace

SaleCompletionPorts tillSalePorts(ShopServicesComposition& hub) {
  // Lambdas that hand out settings, members, the catalogue or the receipt issuer spell out a
  // reference return type; without it the deduced type would be a copy. A caller that needs such a
  // value beyond the holder's next change must copy it. The session lambda has no such type and
  // returns a copy.
  return {
      .shop = {.session = [&hub] { return hub.sessionProvider.value(); },
               .settings = [&hub]() -> const ShopSettings& { return hub.shopSettingsProvider.value(); },
               .delivery =
                   [&hub] {
                     // The five delivery holders are read in one call and returned by value, so
                     // the sale gets one snapshot that later edits at the till do not alter.
                     return SaleDelivery{.fee = hub.deliveryFeeProvider.value(),
                                         .km = hub.deliveryKmProvider.value(),
                                         .courierId = hub.deliveryCourierIdProvider.value(),
                                         .courierName = hub.deliveryCourierNameProvider.value(),
                                         .commission = hub.deliveryCommissionProvider.value()};
                   },
               .members = [&hub]() -> const std::vector<Member>& { return hub.membersProvider.value(); },
               .catalog = [&hub]() -> const CatalogIndex& { return hub.catalog.catalogIndexProvider(); }},
      .queue = {.enqueue =
                    [&hub](Sale sale, MemorySaleQueue::CommitTexts alongside) {
                      return enqueueTakingStock(hub, sale, alongside);
                    },
                .all = [&hub] { return hub.saleQueueProvider().all(); },
                .receipts = [&hub] { return hub.saleQueueProvider().receipts(); }},
      .numbering = {.ensureStation = [&hub](std::string storeId) { return hub.saleServices().ensureStation(storeId); },
                    .loadStation = [&hub] { return hub.saleServices().loadStation(); },
                    .issuer = [&hub]() -> ReceiptNumberIssuer& { return hub.receiptNumberIssuerProvider(); }},
      .terminal = {.pendingBoltAttempt =
                       [&hub](std::string storeId) { return hub.saleServices().pendingBoltAttempt(storeId); }},
      .coupons = {
          .settingsLocal = [&hub](std::string storeId) { return hub.saleServices().couponSettingsLocal(storeId); },
          .settings = [&hub](std::string storeId) { return hub.saleServices().couponSettings(storeId); },
          .issue =
              [&hub](DateTime issuedAt, std::optional<std::string> memberId, std::string receiptNo, std::string saleId,
                     ReceiptCouponSettings settings, std::string storeId) {
                return hub.saleServices().issueCoupon(issuedAt, std::move(memberId), std::move(receiptNo),
                                                      std::move(saleId), settings, std::move(storeId));
              },
          .markRedeemed =
              [&hub](DateTime at, std::string code, std::string saleId, std::string storeId) {
                return hub.saleServices().markCouponRedeemed(at, std::move(code), std::move(saleId),
                                                             std::move(storeId));
              }},
      .members = {.setPoints =
                      [&hub](const std::string& memberId, int64_t points, const std::string& reason, DateTime at) {
                        // The access is made anew for each change, so it is built over the hub's
                        // till controller as it is then. Points go out marked "sale" and credit
                        // below marked "redeem", whatever reason the caller gives.
                        TillStateAccess till = tillStateAccessOf(hub);
                        adjustMemberPoints(till, memberId, points, reason, "sale", at);
                      },
                  .setCredit =
                      [&hub](const std::string& memberId, double credit, const std::string& reason) {
                        TillStateAccess till = tillStateAccessOf(hub);
                        adjustMemberCredit(till, memberId, credit, reason, "redeem");
                      },
                  .logCreditPaid =
                      [&hub](const std::string& body, double amount, const std::string& receiptNo) {
                        // The amount and receipt number are passed as fields beside the finished
                        // text, so the entry can be tied to its receipt without parsing the body.
                        hub.shopNotificationLogProvider().logShopNotification(
                            body, "ชำระเงินเซนต์", ShopNotificationType::creditPay,
                            {.amount = amount, .receiptNo = receiptNo});
                      }},
      .postPay = {.unlockForNextCustomer = [&hub] { hub.tillPriorityProvider().unlockForNextCustomer(); },
                  .start = [&hub](const Sale& sale) { startPostPay(hub, sale); }},
  };
}

}  // namespace tamberlo
