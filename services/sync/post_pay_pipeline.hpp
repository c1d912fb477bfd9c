#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// What a completed sale causes once the cashier can serve the next customer:
// stock, the cloud upload and the printed receipt, each a job of the till
// scheduler. Every stage reads the bill's current copy from the queue and
// checks its flag first, so a retried stage never acts twice. The till's own
// sales are stored with their stock taken off already; the stock stage takes
// it for a sale stored without.
class PostPayPipeline {
 public:
  static constexpr const char* kStockLabel = "postpay.stock";
  static constexpr const char* kCloudLabel = "postpay.cloud";
  static constexpr const char* kSpeechLabel = "postpay.tts";
  static constexpr const char* kPrintLabel = "postpay.print";
  static constexpr std::chrono::milliseconds kStockDelay{50};
  static constexpr std::chrono::milliseconds kStockRetry{400};
  static constexpr std::chrono::milliseconds kCloudDelay{200};
  static constexpr std::chrono::milliseconds kCloudRetry{1000};
  static constexpr std::chrono::milliseconds kSpeechDelay{300};
  static constexpr std::chrono::milliseconds kSpeechRetry{400};
  static constexpr std::chrono::milliseconds kPrintRetry{1000};
  // The fourth failed print is told to the cashier instead of retried.
  static constexpr int kPrintAttempts = 4;

  struct Callbacks {
    // The products whose ledger level the sale changed.
    std::function<void(const StockLedger::ChangedIds&)> stockChanged;
    // Completes once the receipt is in the cloud; fails otherwise.
    std::function<Future<void>(const Sale&)> upload;
    // After the last failed print, with its error.
    std::function<void(const Sale&, std::exception_ptr)> printFailed;
  };

  // Everything given must outlive the jobs; the pipeline itself need not.
  PostPayPipeline(TillScheduler& scheduler, MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                  ReceiptPrinter& printer, LocalShopCloudScope& scope, Callbacks callbacks);

  // Schedules the stages for the sale just completed and returns at once.
  void runStaged(const Sale& sale);

 private:
  struct Run;

  static Future<void> applyStock(const std::shared_ptr<Run>& run);
  static Future<void> uploadReceipt(const std::shared_ptr<Run>& run);
  static Future<void> printReceipt(const std::shared_ptr<Run>& run);

  TillScheduler& scheduler_;
  MemorySaleQueue& queue_;
  StockLedger& ledger_;
  StockLevelStore& levels_;
  ReceiptPrinter& printer_;
  LocalShopCloudScope& scope_;
  Callbacks callbacks_;
};

}  // namespace tamberlo
