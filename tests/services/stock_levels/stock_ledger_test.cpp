/*
 * Checks how the ledger turns the lines of a sale into stock movements: applying a sale subtracts,
 * reversing it adds back, and a bill edit moves just the net difference between two versions. Each
 * of these calls answers with the ids whose level it changed. The fixture's catalogue plays two
 * parts, seeding the starting levels and serving as the lookup through which the ledger finds a
 * product's pack link and whether it tracks stock. A ledger without a lookup is covered at the
 * end.
 */
#include "services/stock_levels/stock_ledger.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tamberlo {
namespace {

// With the defaults the product is no pack: it has no base id and a pack quantity of 0.
Product ledgerProduct(const std::string& id, double stock, std::optional<std::string> packOfId = std::nullopt,
                      double packQty = 0) {
  Product p;
  p.id = id;
  p.stock = stock;
  p.packOfId = std::move(packOfId);
  p.packQty = packQty;
  return p;
}

// Lines are copied one for one, so an id given twice yields two separate lines. The bill edit test
// relies on this to split a quantity.
Sale saleOf(std::vector<std::pair<std::string, double>> lines) {
  Sale sale;
  sale.id = "s1";
  for (auto& [id, qty] : lines) {
    CartLine line;
    line.productId = id;
    line.qty = qty;
    sale.lines.push_back(line);
  }
  return sale;
}

class StockLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalog_ = {
        {"can", ledgerProduct("can", 100)},
        {"six", ledgerProduct("six", 10, "can", 6)},
        {"crate", ledgerProduct("crate", 5, "six", 4)},  // a pack of packs
        {"self", ledgerProduct("self", 3, "self", 2)},   // linked to itself
        {"zero", ledgerProduct("zero", 3, "can", 0)},    // no pack quantity
        {"blank", ledgerProduct("blank", 3, "", 6)},     // no base ledgerProduct
    };
    // Hydration sets the levels from the products' stock; the pack links are still read through
    // the lookup when a sale is applied.
    std::vector<Product> all;
    for (auto& [id, p] : catalog_) all.push_back(p);
    ledger_.hydrateFrom(all);
  }
  std::map<std::string, Product> catalog_;
  // The lookup reads the fixture's map at call time, so a product a test adds after SetUp is found
  // as well. Copies of the ledger keep looking into this same map.
  StockLedger ledger_{[this](const std::string& id) -> std::optional<Product> {
    auto it = catalog_.find(id);
    if (it == catalog_.end()) return std::nullopt;
    return it->second;
  }};
};

TEST_F(StockLedgerTest, SellingAPackMovesItsBaseProductByPackQuantity) {
  const auto changed = ledger_.applySale(saleOf({{"six", 2}}));
  EXPECT_DOUBLE_EQ(ledger_.of("six"), 8);
  // Two packs of 6 take 12 cans: 100 - 12 = 88, while the pack's own level drops by 2. Both ids
  // are reported as changed.
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 88);
  EXPECT_EQ(changed, (StockLedger::ChangedIds{"six", "can"}));
}

TEST_F(StockLedgerTest, PackLinkIsFollowedOneStepOnly) {
  ledger_.applySale(saleOf({{"crate", 1}}));
  EXPECT_DOUBLE_EQ(ledger_.of("crate"), 4);
  EXPECT_DOUBLE_EQ(ledger_.of("six"), 6);
  // One crate takes 4 packs, 10 - 4 = 6. Following the link further would also take 4 * 6 = 24
  // cans and leave 76.
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 100);
}

TEST_F(StockLedgerTest, BrokenPackLinksMoveOnlyTheProductItself) {
  // Each of these starts at 3 and must end at 2. Following the link of "self" would take 2 more
  // from the same product and leave 0.
  for (const char* id : {"self", "zero", "blank"}) {
    const auto changed = ledger_.applySale(saleOf({{id, 1}}));
    EXPECT_EQ(changed, StockLedger::ChangedIds{id}) << id;
    EXPECT_DOUBLE_EQ(ledger_.of(id), 2) << id;
  }
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 100);
}

TEST_F(StockLedgerTest, DeliveryAndOtherUnderscoreLinesAreNoStock) {
  const auto changed = ledger_.applySale(saleOf({{"_delivery", 1}, {"can", 1.5}, {"_tip", 2}}));
  EXPECT_EQ(changed, StockLedger::ChangedIds{"can"});
  EXPECT_DOUBLE_EQ(ledger_.of("_delivery"), 0);
  // Quantities may be fractions: 100 - 1.5 = 98.5, with the underscore lines beside it moving
  // nothing.
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 98.5);
}

TEST_F(StockLedgerTest, UnknownProductGoesNegativeAndVoidPutsEverythingBack) {
  // Neither in the catalogue (not loaded yet, or gone) nor in the ledger.
  EXPECT_DOUBLE_EQ(ledger_.of("ghost"), 0);
  // Mixes an unknown id, a pack, its base product and a delivery line, so that one reversal has to
  // undo each kind. The cans drop by 3 + 6 = 9 and come back to 100.
  const Sale sale = saleOf({{"ghost", 2}, {"six", 1}, {"can", 3}, {"_delivery", 1}});
  ledger_.applySale(sale);
  EXPECT_DOUBLE_EQ(ledger_.of("ghost"), -2);
  const auto changed = ledger_.reverseSale(sale);
  EXPECT_EQ(changed, (StockLedger::ChangedIds{"ghost", "six", "can"}));
  EXPECT_DOUBLE_EQ(ledger_.of("ghost"), 0);
  EXPECT_DOUBLE_EQ(ledger_.of("six"), 10);
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 100);
}

TEST_F(StockLedgerTest, OnlyTrackedCatalogueProductsMoveStock) {
  // Added after SetUp, so it is hydrated by hand; without that its level could not be compared
  // with 3 below.
  catalog_["loose"] = ledgerProduct("loose", 3).copyWith({.trackStock = false});
  ledger_.hydrateFrom({catalog_["loose"]});
  // A custom-price item (no catalogue product), a counter service, its fee
  // and a product that counts no stock.
  for (const char* id : {"custom_1760000000000", "svc_transfer_1", "svc_fee_transfer_1", "loose"}) {
    const Sale sale = saleOf({{id, 1}, {"can", 1}});
    EXPECT_EQ(ledger_.applySale(sale), StockLedger::ChangedIds{"can"}) << id;
    EXPECT_EQ(ledger_.reverseSale(sale), StockLedger::ChangedIds{"can"}) << id;
    // The can line is equal on both sides and the other line moves no stock, so nothing is
    // reported whether that line is added or just changes its quantity.
    EXPECT_EQ(ledger_.applyLineDelta(saleOf({{"can", 1}}), sale), StockLedger::ChangedIds{}) << id;
    EXPECT_EQ(ledger_.applyLineDelta(sale, saleOf({{id, 3}, {"can", 1}})), StockLedger::ChangedIds{}) << id;
  }
  EXPECT_DOUBLE_EQ(ledger_.of("custom_1760000000000"), 0);
  EXPECT_DOUBLE_EQ(ledger_.of("loose"), 3);
  EXPECT_DOUBLE_EQ(ledger_.of("can"), 100);
}

TEST_F(StockLedgerTest, BillEditAppliesOnlyTheDifference) {
  // Cans are split over two lines and net to 3, plus one pack. Comparing line by line would see
  // changes where the totals are equal.
  const Sale before = saleOf({{"can", 2}, {"six", 1}, {"can", 1}});
  struct Case {
    const char* name;
    Sale after;
    StockLedger::ChangedIds changed;
    double can;
    double six;
  };
  // Expected levels start at 100 cans and 10 packs, without the earlier sale taken off. For "more
  // cans", 5 - 3 = 2 more are sold, leaving 98. For "pack removed", one pack returns, giving 11,
  // and its 6 cans with it, giving 106.
  const Case cases[] = {
      {"reordered and split", saleOf({{"six", 1}, {"can", 1.5}, {"can", 1.5}}), {}, 100, 10},
      {"more cans", saleOf({{"can", 5}, {"six", 1}}), {"can"}, 98, 10},
      {"pack removed", saleOf({{"can", 3}}), {"six", "can"}, 106, 11},
      {"new line", saleOf({{"can", 3}, {"six", 1}, {"blank", 2}}), {"blank"}, 100, 10},
  };
  for (const auto& c : cases) {
    // A fresh copy per case, so that one case's movements don't carry over into the next.
    StockLedger ledger = ledger_;
    EXPECT_EQ(ledger.applyLineDelta(before, c.after), c.changed) << c.name;
    EXPECT_DOUBLE_EQ(ledger.of("can"), c.can) << c.name;
    EXPECT_DOUBLE_EQ(ledger.of("six"), c.six) << c.name;
  }
}

TEST(StockLedgerPlainTest, WorksWithoutLookupAndHydrationKeepsOthers) {
  StockLedger ledger;
  ledger.set("kept", 7);
  ledger.hydrateFrom({ledgerProduct("a", 1), ledgerProduct("six", 10, "can", 6), ledgerProduct("a", 4)});
  EXPECT_DOUBLE_EQ(ledger.of("a"), 4) << "a later duplicate wins";
  EXPECT_DOUBLE_EQ(ledger.of("kept"), 7);
  // The product was hydrated with its pack link, but links come from the lookup and this ledger
  // has none, so just the pack itself moves.
  EXPECT_EQ(ledger.applySale(saleOf({{"six", 1}})), StockLedger::ChangedIds{"six"});
  EXPECT_EQ(ledger.applySale(saleOf({{"svc_topup_1", 1}, {"svc_fee_topup_1", 1}})), StockLedger::ChangedIds{});
  // set answers with the level it stored.
  EXPECT_DOUBLE_EQ(ledger.set("a", 2.5), 2.5);
}

}  // namespace
}  // namespace tamberlo
