/*
 * Checks how managedStockPlan turns a sale into stock movements. Its quantities are the full
 * effect of the sale on shared products, and its deltas are what remains to apply after the
 * quantities recorded on the receipt. A table compares both maps over new, repeated, edited and
 * voided sales, and a second test covers a receipt with a return, where changed amounts raise
 * ReturnError.
 */
#include "services/returns/managed_stock_plan.hpp"

#include <gtest/gtest.h>

#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Quantities = std::map<std::string, double>;

// p_free has no entry and p_bad has a date that does not parse; neither appears in an expected
// plan, though saleOf sells both.
const Json kSince = {{"p_a", "2026-03-01T00:00:00.000Z"},
                     {"p_pack", "2026-03-01T00:00:00.000Z"},
                     {"p_base", "2026-03-01T00:00:00.000Z"},
                     {"p_bad", "not a date"}};

Sale saleOf(double qty, DateTime createdAt = DateTime::utc(2026, 3, 2, 3)) {
  return Sale{.id = "s1",
              .receiptNo = "R1",
              .storeId = "0891234567",
              .createdAt = createdAt,
              .lines = {CartLine{.lineId = "l1", .productId = "p_a", .unitPrice = 10, .qty = qty},
                        CartLine{.lineId = "l2", .productId = "p_free", .unitPrice = 5, .qty = 1},
                        CartLine{.lineId = "l3", .productId = "p_bad", .unitPrice = 5, .qty = 1}},
              .total = 10 * qty + 10};
}

Json receiptOf(const Sale& sale, std::optional<Quantities> recorded) {
  Json json = sale.toJson();
  if (recorded) json["managedStockQuantities"] = *recorded;
  return json;
}

TEST(ManagedStockPlanTest, AppliesOnlyWhatTheVersionChanges) {
  Sale packs = saleOf(0);
  packs.lines = {CartLine{.lineId = "k", .productId = "p_pack", .qty = 2, .packOfId = "p_base", .packQty = 6}};
  Sale voided = saleOf(3);
  voided.status = SaleStatus::voided;
  const DateTime beforeSharing = DateTime::utc(2026, 2, 20, 3);

  struct Case {
    const char* name;
    Sale sale;
    std::optional<Json> receipt;
    Quantities quantities;
    Quantities deltas;
  };
  // Deltas are the new quantities less the recorded ones: -3 against -2 leaves -1, and a void
  // takes -3 back to 0, giving +3. Zero differences are dropped, but quantities keeps the voided
  // line's 0. A pack moves its base product too: 2 packs of 6 take 12.
  const std::vector<Case> cases = {
      {"2 units after sharing", saleOf(2), std::nullopt, {{"p_a", -2}}, {{"p_a", -2}}},
      {"the same again", saleOf(2), receiptOf(saleOf(2), Quantities{{"p_a", -2}}), {{"p_a", -2}}, {}},
      {"edited to 3", saleOf(3), receiptOf(saleOf(2), Quantities{{"p_a", -2}}), {{"p_a", -3}}, {{"p_a", -1}}},
      {"voided", voided, receiptOf(saleOf(3), Quantities{{"p_a", -3}}), {{"p_a", 0}}, {{"p_a", 3}}},
      {"before sharing, already in the cloud",
       saleOf(2, beforeSharing),
       receiptOf(saleOf(2, beforeSharing), std::nullopt),
       {{"p_a", -2}},
       {}},
      {"before sharing, uploaded now", saleOf(2, beforeSharing), std::nullopt, {{"p_a", -2}}, {{"p_a", -2}}},
      {"2 packs of 6", packs, std::nullopt, {{"p_pack", -2}, {"p_base", -12}}, {{"p_pack", -2}, {"p_base", -12}}},
      {"no shared product",
       Sale{.id = "s2", .lines = {CartLine{.productId = "p_free", .qty = 1}}},
       std::nullopt,
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManagedStockPlan plan = managedStockPlan(c.sale, kSince, c.receipt);
    EXPECT_EQ(plan.quantities, c.quantities);
    EXPECT_EQ(plan.deltas, c.deltas);
  }
}

TEST(ManagedStockPlanTest, ABillWithReturnsCannotChangeItsAmounts) {
  Sale returned = saleOf(2);
  returned.refundDocumentIds = {"refund_x"};
  const Json receipt = receiptOf(returned, Quantities{{"p_a", -2}});
  EXPECT_NO_THROW(managedStockPlan(returned, kSince, receipt)) << "the same amounts are fine";
  try {
    // The sale passed here carries no refund id; the one on the receipt is what must cause the
    // refusal.
    managedStockPlan(saleOf(3), kSince, receipt);
    FAIL() << "accepted";
  } catch (const ReturnError& e) {
    EXPECT_STREQ(e.what(), "บิลนี้มีการคืนสินค้าแล้ว กรุณาโหลดประวัติล่าสุด ห้ามแก้ไขหรือยกเลิก");
  }
}

}  // namespace
}  // namespace tamberlo
