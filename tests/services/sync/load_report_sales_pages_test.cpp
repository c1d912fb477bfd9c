/*
 * Checks how a shop's receipts are read page by page and merged into one list of sales. A reader
 * function stands in for the cloud: it is called with the cursor of the page before, none at
 * first, and answers with a cursor and a separate future for the page's sales. A page without a
 * cursor ends the load. The tests record the cursors asked for, and so check the order of the
 * calls as well as the merged result.
 */
#include "services/sync/load_report_sales_pages.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

constexpr const char* kReportShop = "0891234567";

DocumentSnapshot cursorAt(const std::string& id) {
  return DocumentSnapshot{.path = CollectionPath("shopSales/0891234567/receipts").doc(id), .exists = true};
}

struct ScriptedPage {
  std::vector<Sale> sales;
  std::optional<DocumentSnapshot> cursor;
};

// Answers the pages in order and notes the cursor of each call.
struct ScriptedPages {
  std::deque<ScriptedPage> pages;
  std::vector<std::optional<std::string>> cursors;

  // The reader keeps a pointer to this script, which must outlive the load. Every call takes one
  // page off the front, so a script needs as many pages as the loader will ask for; calling
  // front() on an empty deque is undefined.
  ReportSalesPageReader reader() {
    return [this](const std::optional<DocumentSnapshot>& cursor) {
      cursors.push_back(cursor ? std::optional(cursor->id()) : std::nullopt);
      ScriptedPage page = pages.front();
      pages.pop_front();
      return Future<ReportSalesPage>::value({.sales = Future<std::shared_ptr<std::vector<Sale>>>::value(
                                                 std::make_shared<std::vector<Sale>>(std::move(page.sales))),
                                             .cursor = std::move(page.cursor)});
    };
  }
};

class LoadReportSalesPagesTest : public ::testing::Test {
 protected:
  ManualScheduler loop;
};

TEST_F(LoadReportSalesPagesTest, FollowsCursorsAndKeepsOneSalePerIdOfTheShop) {
  // Same id as the first page's sale but another total, to tell which copy wins.
  Sale later = sampleSale("a", kReportShop);
  later.total = 99;
  ScriptedPages script{
      .pages = {
          {.sales = {sampleSale("a", kReportShop), sampleSale("x", "0899999999")}, .cursor = cursorAt("x")},
          {.sales = {sampleSale("b", kReportShop), later}, .cursor = cursorAt("a")},
          {.sales = {}, .cursor = std::nullopt},
      }};

  // Needs no driving of the loop: the scripted futures are already complete and the load is small.
  const std::vector<Sale> sales = loadReportSalesPages(loop, script.reader(), kReportShop).get();

  ASSERT_EQ(sales.size(), 2u);
  // The later copy of "a" replaces the earlier one but keeps its place, so the order is a, b and
  // not b, a.
  EXPECT_EQ(sales[0].id, "a");
  EXPECT_EQ(sales[0].total, 99);
  EXPECT_EQ(sales[1].id, "b");
  EXPECT_EQ(script.cursors, (std::vector<std::optional<std::string>>{std::nullopt, "x", "a"}));
}

TEST_F(LoadReportSalesPagesTest, ARepeatedCursorFailsInsteadOfLooping) {
  ScriptedPages script{.pages = {
                           {.sales = {sampleSale("a", kReportShop)}, .cursor = cursorAt("a")},
                           {.sales = {sampleSale("a", kReportShop)}, .cursor = cursorAt("a")},
                       }};
  auto loaded = loadReportSalesPages(loop, script.reader(), kReportShop);
  ASSERT_TRUE(loaded.hasError());
  try {
    loaded.get();
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()), "อ่านใบเสร็จย้อนหลังไม่คืบหน้า");
  }
}

// The next page is asked for while this page's receipts are still being
// turned into sales.
TEST_F(LoadReportSalesPagesTest, AsksForTheNextPageBeforeThisPagesSalesAreIn) {
  // Holds back the first page's sales while its cursor is already known, which separates asking
  // for a page from having its sales.
  Promise<std::shared_ptr<std::vector<Sale>>> firstSales;
  std::vector<std::optional<std::string>> cursors;
  auto loaded = loadReportSalesPages(
      loop,
      [&](const std::optional<DocumentSnapshot>& cursor) {
        cursors.push_back(cursor ? std::optional(cursor->id()) : std::nullopt);
        if (!cursor) return Future<ReportSalesPage>::value({.sales = firstSales.future(), .cursor = cursorAt("a")});
        // Leaves the cursor unset, which makes this the last page.
        return Future<ReportSalesPage>::value(
            {.sales = Future<std::shared_ptr<std::vector<Sale>>>::value(
                 std::make_shared<std::vector<Sale>>(std::vector<Sale>{sampleSale("b", kReportShop)}))});
      },
      kReportShop);
  EXPECT_EQ(cursors, (std::vector<std::optional<std::string>>{std::nullopt, "a"}));
  EXPECT_FALSE(loaded.isDone());

  firstSales.setValue(std::make_shared<std::vector<Sale>>(std::vector<Sale>{sampleSale("a", kReportShop)}));
  ASSERT_TRUE(loaded.isDone());
  ASSERT_EQ(loaded.get().size(), 2u);
  // The sales of "b" were ready first, but the result follows the order of the pages.
  EXPECT_EQ(loaded.get()[1].id, "b");
}

// Past the loop's share the pages are merged on a worker, by the same rules.
TEST_F(LoadReportSalesPagesTest, ALargeLoadMergesTheSameWay) {
  ScriptedPages script;
  for (int p = 0; p < 5; ++p) {
    ScriptedPage page{.cursor = cursorAt("p" + std::to_string(p))};
    // Ids run on across the pages: page 1 starts at s500 and page 4 ends at s2499. With one
    // foreign sale per page that makes 2505 sales read, of which 2500 belong to the shop.
    for (int i = 0; i < 500; ++i) page.sales.push_back(sampleSale("s" + std::to_string(p * 500 + i), kReportShop));
    page.sales.push_back(sampleSale("x" + std::to_string(p), "0899999999"));
    script.pages.push_back(std::move(page));
  }
  // Repeats an id from the first page on the very last one, so the replacement has to work across
  // the whole load: s7 stays at index 7 with the new total, and the count stays 2500.
  Sale later = sampleSale("s7", kReportShop);
  later.total = 99;
  script.pages.push_back({.sales = {later}, .cursor = std::nullopt});

  auto loaded = loadReportSalesPages(loop, script.reader(), kReportShop);
  ASSERT_TRUE(testing::advanceUntilDone(loop, loaded));

  const std::vector<Sale>& sales = loaded.get();
  ASSERT_EQ(sales.size(), 2500u);
  EXPECT_EQ(sales[7].id, "s7");
  EXPECT_EQ(sales[7].total, 99);
  EXPECT_EQ(sales.back().id, "s2499");
}

}  // namespace
}  // namespace tamberlo
