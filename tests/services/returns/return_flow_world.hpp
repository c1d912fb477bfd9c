#pragma once

#include <memory>
#include <string>

#include "core/storage/durable_text_store.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/returns/sale_return_flow.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/services/returns/return_world.hpp"

namespace tamberlo::testing {

// Everything of one device a recorded return reaches, over the preferences
// and cloud client given; rebuilt from the same preferences it is the
// device after a restart.
struct ReturnFlowDevice {
  ReturnFlowDevice(Preferences& preferences, AccountDeletionLocalFence& fence, LocalShopCloudScope& scope,
                   CloudTill& till, ManualScheduler& loop, Clock& clock)
      : queue(preferences, fence, loop, clock, till.logger, history),
        durable(preferences, fence),
        patches(till.services(), durable, preferences),
        store(FirestoreReturnDatabase(till.client.documents(), till.retry, [] { return true; }), scope, fence,
              preferences, clock),
        flow({.queue = queue, .store = store, .catalog = catalog, .ledger = ledger, .patches = patches}) {
    catalog.catalogIndexProvider().bindStore(kReturnShop);
  }

  // The catalogue and ledger levels of the products, as a till starts.
  void stock(const std::vector<Product>& products) {
    for (const Product& product : products) catalog.catalogIndexProvider().upsert(product);
    ledger.hydrateFrom(products);
  }

  SaleHistoryLock history;
  MemorySaleQueue queue;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  SaleReturnStore store;
  CatalogProviders catalog;
  StockLedger ledger;
  SaleReturnFlow flow;
};

// Runs the loop, waiting for the workers a patch store encodes on, until
// the future is done or much virtual time has gone by.
template <class T>
Future<T> settleWithWorkers(ManualScheduler& loop, Future<T> future) {
  const auto done = [&future] { return future.isDone(); };
  for (int i = 0; i < 4000 && !done(); ++i) {
    loop.runUntil(done, std::chrono::milliseconds(20));
    loop.advance(std::chrono::milliseconds(50));
  }
  return future;
}

// The page's draft of a return of the given quantities of the test bill.
inline SaleReturnDraft returnDraft(const Sale& source, ReturnQuantities quantities,
                                   std::vector<std::string> restock = {}) {
  return SaleReturnDraft{.source = source,
                         .storeId = kReturnShop,
                         .actor = "ploy",
                         .reason = "ชำรุด",
                         .quantities = std::move(quantities),
                         .restockLineIds = std::move(restock),
                         .issuerName = "ร้านทดสอบ"};
}

}  // namespace tamberlo::testing
