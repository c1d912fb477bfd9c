/*
 * Syncs sales from two store devices against one shared product patch, then checks the stock left
 * in the cloud and the quantity noted on the receipt. Each test starts with product p_a managed at
 * a stock of 10, and saleOf builds versions of one receipt, since the id s1 never changes. The
 * tests cover repeated, edited, voided and simultaneous syncs, and the cases that must leave both
 * documents alone.
 */
#include "services/returns/sync_managed_sale_stock.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "tests/services/returns/return_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using testing::kReturnShop;

class SyncManagedSaleStockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sale built below is dated 5 March, after this managed-since mark of 1 March.
    w.world.putDocument(std::string("shopSales/") + kReturnShop,
                        {{"storeId", kReturnShop}, {"stockManagedSince", {{"p_a", "2026-03-01T00:00:00.000Z"}}}});
    putPatch({{"id", "p_a"}, {"storeId", kReturnShop}, {"stock", 10.0}, {"stockManaged", true}});
  }
  void putPatch(const Json& patch) {
    w.world.putDocument(std::string("shopProductPatches/") + kReturnShop,
                        {{"storeId", kReturnShop}, {"patches", {{"p_a", patch}}}});
  }
  Sale saleOf(double qty) {
    return Sale{.id = "s1",
                .receiptNo = "R1",
                .storeId = kReturnShop,
                .createdAt = DateTime::utc(2026, 3, 5, 3),
                .lines = {CartLine{.lineId = "l1", .productId = "p_a", .unitPrice = 10, .qty = qty}},
                .total = 10 * qty};
  }
  Future<void> sync(testing::StoreDevice& device, const Sale& sale) {
    return syncManagedSaleStock(device.till.services(), sale);
  }
  Json stock() { return w.patchesDoc()["patches"]["p_a"]["stock"]; }

  testing::ReturnWorld w;
};

TEST_F(SyncManagedSaleStockTest, MovesSharedStockByWhatEachVersionChanges) {
  w.run(sync(w.world.a, saleOf(2)));
  EXPECT_EQ(stock(), 8.0);
  EXPECT_EQ(w.receipt("s1")["managedStockQuantities"]["p_a"], -2.0);
  EXPECT_EQ(w.receipt("s1")["receiptNo"], "R1") << "a receipt not yet in the cloud is written whole";

  w.run(sync(w.world.a, saleOf(2)));
  EXPECT_EQ(stock(), 8.0);
  // The receipt already accounts for 2 units, so the version with 3 takes only one more: 8 - (3 -
  // 2) = 7.
  w.run(sync(w.world.a, saleOf(3)));
  EXPECT_EQ(stock(), 7.0);
  Sale voided = saleOf(3);
  voided.status = SaleStatus::voided;
  // Voiding brings the recorded quantity from -3 back to 0, so 3 units return and 7 becomes 10.
  w.run(sync(w.world.a, voided));
  EXPECT_EQ(stock(), 10.0);
  EXPECT_EQ(w.receipt("s1")["managedStockQuantities"]["p_a"], 0.0);
}

TEST_F(SyncManagedSaleStockTest, AReceiptSyncedTwiceAtOnceMovesStockOnce) {
  // Both syncs are created before either is run to its end, and on different devices; two full
  // deductions would leave 6.
  auto one = sync(w.world.a, saleOf(2));
  auto two = sync(w.world.b, saleOf(2));
  w.run(one);
  w.run(two);
  EXPECT_FALSE(one.hasError());
  EXPECT_FALSE(two.hasError());
  EXPECT_EQ(stock(), 8.0);
}

TEST_F(SyncManagedSaleStockTest, ASharedPatchThatLostItsFlagFailsAndWritesNothing) {
  // Only stockManaged is dropped here, while the sales document still lists p_a as managed.
  putPatch({{"id", "p_a"}, {"storeId", kReturnShop}, {"stock", 10.0}});
  EXPECT_EQ(w.failureOf(sync(w.world.a, saleOf(2))), "ข้อมูลสต็อกที่ใช้ร่วมกันไม่ถูกต้อง");
  EXPECT_EQ(stock(), 10.0);
  EXPECT_TRUE(w.receipt("s1").is_null());
}

TEST_F(SyncManagedSaleStockTest, CreditNotesDemoAndUnsharedSalesWriteNothing) {
  Sale note = saleOf(-1);
  note.returnInfo = std::make_shared<SaleReturnInfo>();
  Sale demo = saleOf(2);
  demo.storeId = std::string(DemoShop::kShopCode);
  Sale unshared = saleOf(2);
  unshared.lines[0].productId = "p_other";
  for (const Sale& sale : {note, demo, unshared}) w.run(sync(w.world.a, sale));
  EXPECT_EQ(stock(), 10.0);
  EXPECT_TRUE(w.receipt("s1").is_null());
}

}  // namespace
}  // namespace tamberlo
