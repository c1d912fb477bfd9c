/*
 * Checks how receipts for a report are gathered page by page from a scripted source. The loader
 * gets a reader from ScriptedPages, calls it with the cursor of the page before, and yields one
 * list that is compared with the pages and the noted cursors.
 */
#include "services/reports/load_report_sales_pages.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "core/shell_errors.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

constexpr const char* kShop = "0891234567";

DocumentSnapshot cursorAt(const std::string& id) {
  return DocumentSnapshot{.path = CollectionPath("shopSales/0891234567/receipts").doc(id), .exists = true};
}

// Answers the pages in order and notes the cursor of each call.
struct ScriptedPages {
  std::deque<ReportSalesPage> pages;
  std::vector<std::optional<std::string>> cursors;

  // The reader keeps a pointer to this object, so the script must outlive the load. Each call
  // takes a page off the front, so script at least as many pages as the loader will ask for.
  ReportSalesPageReader reader() {
    return [this](const std::optional<DocumentSnapshot>& cursor) {
      cursors.push_back(cursor ? std::optional(cursor->id()) : std::nullopt);
      ReportSalesPage page = pages.front();
      pages.pop_front();
      return Future<ReportSalesPage>::value(page);
    };
  }
};

TEST(LoadReportSalesPagesTest, FollowsCursorsAndKeepsOneSalePerIdOfTheShop) {
  Sale later = sampleSale("a", kShop);
  later.total = 99;
  // Receipt x is of another shop and is dropped, yet its cursor still leads to page two. The
  // second copy of a replaces the first in its old place, so a stays ahead of b with total 99.
  ScriptedPages script{.pages = {
                           {.sales = {sampleSale("a", kShop), sampleSale("x", "0899999999")}, .cursor = cursorAt("x")},
                           {.sales = {sampleSale("b", kShop), later}, .cursor = cursorAt("a")},
                           {.sales = {}, .cursor = std::nullopt},
                       }};

  const std::vector<Sale> sales = loadReportSalesPages(script.reader(), kShop).get();

  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[0].id, "a");
  EXPECT_EQ(sales[0].total, 99);
  EXPECT_EQ(sales[1].id, "b");
  EXPECT_EQ(script.cursors, (std::vector<std::optional<std::string>>{std::nullopt, "x", "a"}));
}

TEST(LoadReportSalesPagesTest, ARepeatedCursorFailsInsteadOfLooping) {
  // Page two answers the cursor a with a again, so a third read would bring nothing new.
  ScriptedPages script{.pages = {
                           {.sales = {sampleSale("a", kShop)}, .cursor = cursorAt("a")},
                           {.sales = {sampleSale("a", kShop)}, .cursor = cursorAt("a")},
                       }};
  auto loaded = loadReportSalesPages(script.reader(), kShop);
  ASSERT_TRUE(loaded.hasError());
  try {
    loaded.get();
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()), "อ่านใบเสร็จย้อนหลังไม่คืบหน้า");
  }
}

}  // namespace
}  // namespace tamberlo
