/*
 * Checks that stock rows give back the texts and numbers added to them, and that gathering them
 * from a live catalog and ledger copes with a change made halfway. The gathering is driven by
 * hand: it starts with a zero time slice, a posted change takes its turn on the loop between
 * slices, and runUntilIdle carries the rest through. The result is then compared with the ids,
 * costs and stocks the case lists. Each case builds its own loop, index and ledger, so one change
 * cannot leak into the next case.
 */
#include "features/admin/stock/stock_catalog_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

TEST(StockCatalogRows, TextsReadBackAcrossBlocksAndPastABlocksSize) {
  StockCatalogRows rows;
  std::vector<std::pair<std::string, std::string>> added;
  // Enough rows to fill several blocks; one name longer than a block, one
  // empty, and Thai texts of several bytes a letter.
  for (int i = 0; i < 3000; ++i) {
    std::string name = "สินค้า " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x');
    if (i == 1500) name = std::string(100 * 1024, 'L');
    if (i == 1501) name.clear();
    added.emplace_back("p_" + std::to_string(i), name);
    // Cost, price and stock get different values, so a mix-up of columns shows: row 7 holds 7, 14
    // and -7.
    rows.add(added.back().first, added.back().second, i, 2.0 * i, -i);
  }
  // The loop below indexes the rows by the size of added, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(rows.size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows.id(i), added[i].first);
    EXPECT_EQ(rows.name(i), added[i].second);
    EXPECT_EQ(rows.cost(i), static_cast<double>(i));
    EXPECT_EQ(rows.price(i), 2.0 * static_cast<double>(i));
    EXPECT_EQ(rows.stock(i), -static_cast<double>(i));
  }
}

Product product(int i) {
  Product p;
  p.id = "p_" + std::to_string(i);
  p.name = "สินค้า " + std::to_string(i);
  p.cost = i;
  p.price = 2 * i;
  return p;
}

// The gathering yields every 32 products (a slice of no time); `change`
// runs on the loop after its first slice.
struct GatherCase {
  const char* name;
  std::function<void(CatalogIndex&, StockLedger&)> change;
  std::vector<std::string> ids;  // expected, in order
  // Only the ids listed here are compared; an empty map leaves the costs of that case unchecked.
  std::map<std::string, double> costs;
  std::map<std::string, double> stocks;
};

std::vector<std::string> idsWithout(int count, std::vector<int> left) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    if (std::find(left.begin(), left.end(), i) == left.end()) ids.push_back("p_" + std::to_string(i));
  }
  return ids;
}

TEST(GatherStockCatalogRows, ReadsTheProductsAsTheyStandAndStartsAgainWhenOneLeaves) {
  constexpr int kCount = 100;
  const std::vector<GatherCase> cases = {
      {"nothing changes", [](CatalogIndex&, StockLedger&) {}, idsWithout(kCount, {}), {{"p_7", 7}}, {{"p_7", 7}}},
      {"a product not reached yet is removed",
       [](CatalogIndex& index, StockLedger&) { index.remove("p_80"); },
       idsWithout(kCount, {80}),
       {},
       {}},
      {"a product already read is removed",
       [](CatalogIndex& index, StockLedger&) { index.remove("p_3"); },
       idsWithout(kCount, {3}),
       {},
       {}},
      {"a product not reached yet changes its cost and stock",
       [](CatalogIndex& index, StockLedger& ledger) {
         // Product 90 lies well past the first slice, so the walk has yet to read it. Only the
         // cost differs from the helper's product, which keeps the name comparison further down
         // valid.
         index.upsert(product(90).copyWith({.cost = 1.5}));
         ledger.set("p_90", -4);
       },
       idsWithout(kCount, {}),
       {{"p_90", 1.5}},
       {{"p_90", -4}}},
      {"a product added meanwhile waits for the next gathering",
       [](CatalogIndex& index, StockLedger&) { index.upsert(product(kCount)); },
       idsWithout(kCount, {}),
       {},
       {}},
  };
  for (const GatherCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualScheduler loop;
    CatalogIndex index;
    StockLedger ledger;
    std::vector<Product> products;
    for (int i = 0; i < kCount; ++i) products.push_back(product(i));
    index.replaceAll(products);
    for (int i = 0; i < kCount; ++i) ledger.set("p_" + std::to_string(i), i);
    Future<std::shared_ptr<const StockCatalogRows>> gathered =
        gatherStockCatalogRows(loop, index, ledger, std::chrono::milliseconds(0));
    // Behind the walk's first turn: it has read 31 products when this runs.
    loop.post([&] {
      // A failed ASSERT leaves only this lambda. The change is then not made, and the test goes on
      // to run the loop.
      ASSERT_FALSE(gathered.isDone());
      c.change(index, ledger);
    });
    loop.runUntilIdle();
    ASSERT_TRUE(gathered.isDone());
    std::vector<std::string> ids;
    // This reference points into the result that gathered holds, so rows must not be read after
    // gathered is reset below.
    const StockCatalogRows& rows = *gathered.get();
    for (size_t i = 0; i < rows.size(); ++i) {
      ids.emplace_back(rows.id(i));
      // Names are compared with the index as it stands after the change, not with the list it was
      // filled from.
      EXPECT_EQ(rows.name(i), index.byId(ids.back())->name);
      if (c.costs.contains(ids.back())) EXPECT_EQ(rows.cost(i), c.costs.at(ids.back())) << ids.back();
      if (c.stocks.contains(ids.back())) EXPECT_EQ(rows.stock(i), c.stocks.at(ids.back())) << ids.back();
    }
    EXPECT_EQ(ids, c.ids);
    gathered = {};
    // The rows are freed on a worker, before the loop goes.
    waitForBackgroundWork(&loop);
  }
}

}  // namespace
}  // namespace tamberlo
