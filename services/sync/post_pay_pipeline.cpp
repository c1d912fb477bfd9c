#include "services/sync/post_pay_pipeline.hpp"

#include "core/demo_shop.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/sync/take_sale_off_stock.hpp"

namespace tamberlo {

// One runStaged call: the sale as completed, what its stages use, and its
// print attempts.
struct PostPayPipeline::Run {
  Sale sale;
  MemorySaleQueue& queue;
  StockLedger& ledger;
  StockLevelStore& levels;
  ReceiptPrinter& printer;
  LocalShopCloudScope& scope;
  Callbacks callbacks;
  int printAttempts = 0;
};

PostPayPipeline::PostPayPipeline(TillScheduler& scheduler, MemorySaleQueue& queue, StockLedger& ledger,
                                 StockLevelStore& levels, ReceiptPrinter& printer, LocalShopCloudScope& scope,
                                 Callbacks callbacks)
    : scheduler_(scheduler),
      queue_(queue),
      ledger_(ledger),
      levels_(levels),
      printer_(printer),
      scope_(scope),
      callbacks_(std::move(callbacks)) {}

void PostPayPipeline::runStaged(const Sale& sale) {
  auto run = std::make_shared<Run>(Run{sale, queue_, ledger_, levels_, printer_, scope_, callbacks_});
  scheduler_.scheduleBackground([run] { return applyStock(run); }, kStockDelay, kStockLabel, {.retry = kStockRetry});
  if (!DemoShop::isDemo(sale.storeId) && !normalizePhone(sale.storeId).empty()) {
    scheduler_.scheduleBackground([run] { return uploadReceipt(run); }, kCloudDelay, kCloudLabel,
                                  {.retry = kCloudRetry});
  }
  // The pay sheet speaks the result itself; the slot keeps the stages' order.
  scheduler_.scheduleBackground([] { return Future<void>::done(); }, kSpeechDelay, kSpeechLabel,
                                {.retry = kSpeechRetry});
  scheduler_.scheduleReceipt([run] { return printReceipt(run); }, kPrintLabel, kPrintRetry);
}

Future<void> PostPayPipeline::applyStock(const std::shared_ptr<Run>& taken) {
  const std::shared_ptr<Run> run = taken;
  const Sale& sale = run->sale;
  const SaleRow current = run->queue.get(sale.id, sale.storeId);
  if (!current || current->stockApplied) co_return;
  // Taken off as completed; after a kill before its commit the stage runs again.
  SaleTakenOffStock offStock = takeSaleOffStock(run->queue, run->ledger, run->levels, sale);
  std::exception_ptr failure;
  try {
    co_await offStock.committed;
  } catch (...) {
    failure = std::current_exception();
  }
  // The ledger moved either way: the catalogue follows it.
  if (run->callbacks.stockChanged) run->callbacks.stockChanged(offStock.changed);
  if (failure) std::rethrow_exception(failure);
}

Future<void> PostPayPipeline::uploadReceipt(const std::shared_ptr<Run>& taken) {
  const std::shared_ptr<Run> run = taken;
  auto checking = run->scope.isDeviceOnly(run->sale.storeId);
  const bool deviceOnly = co_await checking;
  if (deviceOnly) co_return;
  // Uploaded as it is now: a bill voided meanwhile goes up voided.
  const SaleRow current = run->queue.get(run->sale.id, run->sale.storeId);
  if (!current || current->cloudSynced) co_return;
  auto uploading = run->callbacks.upload(*current);
  co_await uploading;
  run->queue.markSynced(current->id, current->storeId, *current);
}

Future<void> PostPayPipeline::printReceipt(const std::shared_ptr<Run>& taken) {
  const std::shared_ptr<Run> run = taken;
  const Sale& sale = run->sale;
  const SaleRow current = run->queue.get(sale.id, sale.storeId);
  if (!current || current->receiptPrinted) co_return;
  ++run->printAttempts;
  std::exception_ptr failure;
  try {
    auto printing = run->printer.printSale(sale, {});
    co_await printing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Retried by the receipt queue until the last attempt, which is told.
    if (run->printAttempts < kPrintAttempts) std::rethrow_exception(failure);
    if (run->callbacks.printFailed) run->callbacks.printFailed(sale, failure);
    co_return;
  }
  const SaleRow printed = run->queue.get(sale.id, sale.storeId);
  if (!printed || printed->receiptPrinted) co_return;
  auto marking = run->queue.update(printed->copyWith({.receiptPrinted = true}));
  co_await marking;
}

}  // namespace tamberlo
