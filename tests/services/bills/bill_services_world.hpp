/*
 * Wires the bill service to the stores of one shop and to recorders for printing, pricing and
 * uploads. A test puts a bill in with stored, sets rights, settings or failures, calls the object
 * from service and reads the effects back through row, shownStock and the recorded lists.
 * Everything runs on the shop world's loop, so futures have to pass through settle.
 */
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "services/bills/bill_management_service.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "tests/services/bills/recording_receipt_printer.hpp"
#include "tests/support/catalog_save_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo::testing {

// One shop's stored bills over a device of a store world: the sale history,
// the stock ledger and its stored levels, the catalogue holders, the staff
// member's rights, and the sounds, notifications and uploads recorded.
struct BillServicesWorld {
  static constexpr const char* kShop = CatalogSaveWorld::kShop;
  static constexpr const char* kWater = "p_water";

  BillServicesWorld() {
    shop.add({CatalogSaveWorld::product(kWater, "น้ำดื่ม", 10)});
    // Loads the queue for this shop before a test stores or reads a bill.
    shop.world.settle(queue.hydrate(kShop));
  }

  // Builds a new service at each call over the same stores. The two callbacks capture this, so a
  // service must not outlive the world.
  BillManagementService service() {
    return BillManagementService({.queue = queue,
                                  .ledger = shop.ledger,
                                  .levels = levels,
                                  .catalog = shop.catalog,
                                  .rights = rights,
                                  .notifications = shop.notifications,
                                  .sound = shop.sound,
                                  .logger = shop.world.a.logger,
                                  .printer = printer,
                                  .settings = settings,
                                  .reprice =
                                      [this](const Sale& bill, const std::vector<CartLine>& lines, double discount) {
                                        // Keeps the bill as it was handed in, before the new lines
                                        // are applied, so a test can see which base was priced.
                                        repriced.push_back(bill);
                                        // Plain pricing: the sum of the lines less the discount,
                                        // so 50 with a discount of 3 gives 47. The copy is marked
                                        // as not uploaded, since its content has changed.
                                        double subtotal = 0;
                                        for (const CartLine& line : lines) subtotal += line.lineAmount();
                                        return bill.copyWith({.lines = lines,
                                                              .subtotal = subtotal,
                                                              .discount = discount,
                                                              .total = subtotal - discount,
                                                              .cloudSynced = false});
                                      },
                                  .pushSale =
                                      [this](Sale sale) {
                                        // Thrown from the call itself rather than returned as a
                                        // failed future, so the service meets the error while
                                        // starting the upload.
                                        if (pushRefused) throw std::runtime_error("no sale services");
                                        pushed.push_back(sale);
                                        return Future<bool>::value(true);
                                      }});
  }

  // A stored bill of two bottles whose stock was taken off.
  Sale stored(const std::string& id, std::function<void(Sale&)> change = nullptr) {
    Sale bill = sampleSale(id, kShop);
    // The change runs before the bill is stored, so the row, the ledger step and the returned copy
    // all carry it.
    if (change) change(bill);
    shop.world.settle(queue.enqueue(bill));
    // The ledger goes first, because the catalogue entry copies its new level: 10 less 2 bottles
    // shows 8. A bill without the flag leaves both untouched.
    if (bill.stockApplied) {
      shop.ledger.applySale(bill);
      shop.catalog.catalogIndexProvider().upsert(shop.indexed(kWater)->copyWith({.stock = shop.ledger.of(kWater)}));
    }
    return bill;
  }
  SaleRow row(const std::string& id) const { return queue.get(id, kShop); }
  double shownStock() const { return shop.indexed(kWater)->stock; }
  template <class T>
  T settle(const Future<T>& future) {
    return shop.world.settle(future);
  }

  // Members are built in this order: the queue and the levels take their parts from shop, and the
  // queue also takes history, so both must come before them.
  CatalogSaveWorld shop;
  SaleHistoryLock history;
  MemorySaleQueue queue{shop.world.a.preferences, shop.world.a.fence,  shop.world.loop,
                        shop.world.clock,         shop.world.a.logger, history};
  StockLevelStore levels{shop.world.a.preferences, shop.world.loop, shop.world.clock};
  // Both rights are given from the start, so tests about missing rights have to narrow them.
  StateHolder<StaffPermissionSet> rights{StaffPermissionSet{StaffPermission::editBill, StaffPermission::voidBill}};
  RecordingReceiptPrinter printer;
  StateHolder<ShopSettings> settings;
  std::vector<Sale> repriced;
  std::vector<Sale> pushed;
  bool pushRefused = false;
};

}  // namespace tamberlo::testing
