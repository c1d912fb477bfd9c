#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/durable_text_store.hpp"
#include "core/till/till_scheduler.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/post_pay_pipeline.hpp"
#include "services/sync/take_sale_off_stock.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

// A till that never prints: the stock stage is what these tests watch.
class SilentReceiptPrinter : public ReceiptPrinter {
 public:
  Future<void> printSale(const Sale&, const ReceiptPrintOptions&) override { return Future<void>::done(); }
};

struct StockTillNeverBusy : TillPriority {
  bool isBusy(bool) const override { return false; }
};

// What a start of the program builds for the stock of one shop over a
// preferences file: the sale history, the ledger and its stored levels, the
// product patches and the catalogue load. Destroy it and build it again for
// a restart.
struct StockTillDevice {
  static constexpr const char* kShop = "0891112222";

  static std::filesystem::path databaseIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }

  StockTillDevice(const std::filesystem::path& folder, ManualScheduler& loop, EmbeddedCloudStore& cloud, Clock& clock,
                  std::unique_ptr<SqlitePreferences> file = nullptr, std::string shop = kShop)
      : shop(std::move(shop)),
        loop(loop),
        clock(clock),
        cloudTill(loop, cloud, clock, logger, folder / "markers"),
        preferences(file ? std::move(file)
                         : std::make_unique<SqlitePreferences>(
                               databaseIn(folder).string(), logger, std::chrono::seconds(5),
                               std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)})),
        queue(*preferences, cloudTill.fence, loop, clock, logger, history),
        durable(*preferences, cloudTill.fence),
        patches(cloudTill.services(), durable, *preferences),
        levels(*preferences, loop, clock),
        ledger([this](const std::string& id) -> std::optional<Product> {
          const Product* product = catalog.catalogIndexProvider().byId(id);
          return product ? std::optional<Product>(*product) : std::nullopt;
        }),
        session(StoreSession{.storeId = this->shop, .storeName = "ร้านทดสอบ", .staffId = "st_1"}),
        tillJobs(loop, idle, [](const std::string&, std::exception_ptr) {}),
        bootstrap(CatalogBootstrapContext{catalog, ledger, session, patches, loop, clock, logger, tillJobs, &levels}),
        coordinator(session) {}

  // The start: the history, the catalogue, then the sales a kill left
  // without their stock, as the till's wake handler takes them.
  bool start() {
    Future<void> hydrated = queue.hydrate(shop);
    if (!advanceUntilDone(loop, hydrated)) return false;
    Future<void> loaded = bootstrap.bootstrapCatalog(*session.value(), coordinator.begin(session.value()), nullptr,
                                                     Future<void>::done(), nullptr);
    if (!advanceUntilDone(loop, loaded) || !catalog.catalogReadyProvider.value()) return false;
    // The re-apply after the cloud preload, which the demo shop has not.
    if (!DemoShop::isDemo(shop) &&
        !advanceUntil(loop, [this] { return catalog.catalogRevisionProvider.value() >= 2; })) {
      return false;
    }
    for (const SaleRow& sale : queue.needingStockApplied()) {
      SaleTakenOffStock taken = takeSaleOffCatalogStock(queue, ledger, levels, catalog.catalogIndexProvider(), *sale);
      if (!advanceUntilDone(loop, taken.committed)) return false;
    }
    return true;
  }

  // A completed sale: stored, then its stages run as after a payment.
  Future<void> sell(const Sale& sale) {
    Future<void> stored = queue.enqueue(sale);
    stored.onComplete([this, sale](const Future<void>& done) {
      if (done.hasError()) return;
      PostPayPipeline(tillJobs, queue, ledger, levels, printer, cloudTill.scope,
                      {.stockChanged = [this](const StockLedger::ChangedIds& ids) { writeBack(ids); }})
          .runStaged(sale);
    });
    return stored;
  }

  void writeBack(const StockLedger::ChangedIds& ids) {
    CatalogIndex& index = catalog.catalogIndexProvider();
    for (const auto& id : ids) {
      if (const Product* product = index.byId(id)) index.upsert(product->copyWith({.stock = ledger.of(id)}));
    }
  }

  // The level the till shows: the ledger's, which the card repeats.
  double shown(const std::string& productId) {
    const Product* product = catalog.catalogIndexProvider().byId(productId);
    if (!product || product->stock != ledger.of(productId)) return -1e9;
    return product->stock;
  }

  std::string shop;
  ManualScheduler& loop;
  Clock& clock;
  MemoryLogger logger;
  CloudTill cloudTill;
  std::unique_ptr<SqlitePreferences> preferences;
  SaleHistoryLock history;
  MemorySaleQueue queue;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  StockLevelStore levels;
  CatalogProviders catalog;
  StockLedger ledger;
  StateHolder<std::optional<StoreSession>> session;
  StockTillNeverBusy idle;
  TillSchedulerImpl tillJobs;
  CatalogBootstrap bootstrap;
  CatalogBootstrapCoordinator coordinator;
  SilentReceiptPrinter printer;
};

// A product kept as a patch of the shop, as a real shop's products are.
inline Product stockedProduct(const std::string& id, double stock) {
  Product product;
  product.id = id;
  product.storeId = StockTillDevice::kShop;
  product.name = "ข้าวสาร " + id;
  product.price = 50;
  product.barcodes = {"885000" + std::to_string(id.size())};
  product.stock = stock;
  product.updatedAt = DateTime::utc(2026, 3, 1, 2, 0, 0);
  return product;
}

// One line of `qty` of the product.
inline Sale stockSale(const std::string& id, const std::string& productId, double qty) {
  Sale sale;
  sale.id = id;
  sale.receiptNo = id;
  sale.storeId = StockTillDevice::kShop;
  sale.soldBy = "สมชาย";
  sale.createdAt = DateTime::utc(2026, 3, 10, 2, 0, 0);
  CartLine line;
  line.productId = productId;
  line.name = "ข้าวสาร";
  line.qty = qty;
  line.unitPrice = 50;
  sale.lines = {line};
  sale.subtotal = 50 * qty;
  sale.total = 50 * qty;
  return sale;
}

}  // namespace tamberlo::testing
