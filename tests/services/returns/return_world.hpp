/*
 * Builds the shared data and the two-device setup for tests of recorded returns. returnSource
 * makes the bill, putSource places it in the embedded cloud, returnRequest prices a return from
 * it, and commit sends that through one of the stores. Both devices use the same cloud and loop,
 * so what one store records can be read back or contested by the other. Futures finish as the loop
 * is advanced, so go through run before calling get.
 */
#pragma once

#include <string>
#include <vector>

#include "core/shell_errors.hpp"
#include "services/returns/return_error.hpp"
#include "services/returns/sale_return_store.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {

// Sales, products, requests and document paths all use this id; a bill for another shop would not
// match the paths read here.
inline constexpr const char* kReturnShop = "0891234567";

inline CartLine returnGoods(std::string id, double unitPrice, double qty) {
  return CartLine{.lineId = id, .productId = "p_" + id, .name = "สินค้า " + id, .unitPrice = unitPrice, .qty = qty};
}

// Three of "a" at 100 and two packs "k" of six "p_base" at 50; no VAT.
inline Sale returnSource(const std::string& id = "s1") {
  CartLine pack = returnGoods("k", 50, 2);
  pack.productId = "p_pack";
  pack.packOfId = "p_base";
  pack.packQty = 6;
  // 3 × 100 and 2 × 50 give the 400 that subtotal, total and the cash payment all carry; change
  // them together with the lines.
  return Sale{.id = id,
              .receiptNo = "R-" + id,
              .storeId = kReturnShop,
              .soldBy = "ploy",
              .createdAt = DateTime::utc(2026, 3, 1, 3),
              .lines = {returnGoods("a", 100, 3), pack},
              .subtotal = 400,
              .total = 400,
              .payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 400}},
              .cloudSynced = true};
}

inline Product stockProduct(const std::string& id, double stock) {
  Product product;
  product.id = id;
  product.storeId = kReturnShop;
  product.name = id;
  product.stock = stock;
  return product;
}

// A request priced as the page prices it, from the given bill.
inline ReturnRequest returnRequest(const Sale& source, std::map<std::string, double> quantities,
                                   const std::string& suffix = "0000000000000001") {
  // The id comes from the suffix alone, so a second, separate return in the same test needs its
  // own suffix.
  ReturnRequest request{.id = "refund_" + suffix,
                        .storeId = kReturnShop,
                        .saleId = source.id,
                        .actor = "ploy",
                        .reason = "ชำรุด",
                        .quantities = std::move(quantities),
                        .issuerName = "ร้านทดสอบ"};
  // Throws if the bill cannot take this return, so build requests meant to be refused by changing
  // a valid one. The expected cents belong to the bill as passed in, including its
  // returnedQuantities.
  const ReturnQuote quote = quoteSaleReturn(source, request.quoteQuantities());
  request.expectedCents = quote.refundCents;
  request.expectedVatCents = quote.vatCents;
  return request;
}

inline StaffPermissionSet returnRights() {
  return {StaffPermission::orders, StaffPermission::voidBill, StaffPermission::products};
}

// Two devices, each with its return store, over one embedded cloud.
struct ReturnWorld {
  ReturnWorld() : storeA(storeOf(world.a)), storeB(storeOf(world.b)) {}

  SaleReturnStore storeOf(StoreDevice& device, bool cloudApp = true) {
    return SaleReturnStore(
        FirestoreReturnDatabase(device.client.documents(), device.retry, [cloudApp] { return cloudApp; }), device.scope,
        device.fence, device.preferences, world.clock);
  }

  void putSource(const Sale& sale) {
    world.putDocument(SaleReturnStore::receiptPath(kReturnShop, sale.id), sale.toJson());
  }
  nlohmann::ordered_json document(const std::string& path) const { return world.document(path); }
  nlohmann::ordered_json salesDoc() const { return document(std::string("shopSales/") + kReturnShop); }
  nlohmann::ordered_json patchesDoc() const { return document(std::string("shopProductPatches/") + kReturnShop); }
  nlohmann::ordered_json receipt(const std::string& id) const {
    return document(SaleReturnStore::receiptPath(kReturnShop, id));
  }

  template <class T>
  void run(const Future<T>& future) {
    advanceWithWorkers(world.loop, std::chrono::milliseconds(500), 400, [&future] { return future.isDone(); });
    // ASSERT_TRUE needs a function that returns void, which is why run hands nothing back and
    // callers get the value themselves.
    ASSERT_TRUE(future.isDone());
  }
  // The Thai text of the refusal, or "(accepted)".
  template <class T>
  std::string failureOf(const Future<T>& future) {
    run(future);
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(accepted)";
  }
  // Commits and forgets the request, as the return flow does.
  ReturnCommit commit(SaleReturnStore& store, const ReturnRequest& request) {
    auto future = store.commit(request, returnRights());
    run(future);
    // A failed commit throws here, before forgetPending, so its request is not forgotten.
    ReturnCommit recorded = future.get();
    store.forgetPending(request);
    return recorded;
  }

  // Must stay above the stores: members are built in this order, and both stores are made from its
  // devices and clock.
  StoreWorld world;
  SaleReturnStore storeA;
  SaleReturnStore storeB;
};

}  // namespace tamberlo::testing
