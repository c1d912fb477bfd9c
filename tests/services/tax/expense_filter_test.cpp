/*
 * Tests filterShopExpenses, which narrows a list of expenses by shop, category, period and search
 * text together. Periods are judged by the calendar day in shop time, seven hours ahead of UTC, so
 * the times here sit just on either side of that midnight. Results are compared as lists of ids,
 * which also fixes their order.
 */
#include "services/tax/expense_filter.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

constexpr const char* kExpenseShop = "0891234567";

// The default title and actor take part in searches, so a test that leaves them out can still
// match on them.
ShopExpense spent(std::string id, DateTime at, ExpenseCategory category = ExpenseCategory::other,
                  std::string title = "ของใช้", std::string actor = "ปลา") {
  ShopExpense expense;
  expense.id = std::move(id);
  expense.storeId = kExpenseShop;
  expense.title = std::move(title);
  expense.amount = 100;
  expense.spentAt = at;
  expense.category = category;
  expense.actor = std::move(actor);
  return expense;
}

std::vector<std::string> expenseIds(const std::vector<ShopExpense>& expenses) {
  std::vector<std::string> ids;
  for (const auto& expense : expenses) ids.push_back(expense.id);
  return ids;
}

TEST(ExpenseFilterTest, ThePeriodTakesTheShopDayOfTheSpentTime) {
  const ReportPeriod march({2026, 3, 1}, {2026, 3, 31});
  const std::vector<ShopExpense> expenses = {
      spent("next-shop-day", DateTime::utc(2026, 3, 31, 23, 30)),  // 06:30 on 1 April in shop time
      spent("last", DateTime::utc(2026, 3, 31, 16, 59)),
      spent("first", DateTime::utc(2026, 2, 28, 17, 0)),  // 00:00 on 1 March in shop time
      spent("before", DateTime::utc(2026, 2, 28, 16, 59)),
  };
  // 16:59 UTC on 31 March is 23:59 in the shop and still counts, while 16:59 UTC on 28 February is
  // one minute too early.
  EXPECT_EQ(expenseIds(filterShopExpenses(expenses, kExpenseShop, std::nullopt, march, "")),
            (std::vector<std::string>{"last", "first"}));
  EXPECT_EQ(filterShopExpenses(expenses, kExpenseShop, std::nullopt, ReportPeriod::allTime(), "").size(), 4u);
}

TEST(ExpenseFilterTest, SearchAndCategoryNarrowTheList) {
  const std::vector<ShopExpense> expenses = {
      spent("rent", DateTime::utc(2026, 3, 2), ExpenseCategory::rent, "เดือนมีนาคม", "สมชาย"),
      spent("power", DateTime::utc(2026, 3, 3), ExpenseCategory::utilities, "Power bill", "ปลา"),
      spent("other-shop", DateTime::utc(2026, 3, 3), ExpenseCategory::rent, "ค่าเช่า"),
  };
  std::vector<ShopExpense> withOther = expenses;
  // The third expense moves to another shop. Its title is the first search word and its category
  // is rent, so it would turn up in several cases if the shop were not compared.
  withOther[2].storeId = "0899999999";
  struct Case {
    const char* search;
    std::optional<ExpenseCategory> category;
    std::vector<std::string> ids;
  };
  // The first search finds "rent" although neither its title nor its actor has the word, which
  // leaves the category as the match. In the last case "power" has the actor but not the category,
  // so both conditions must hold. Without a filter the input order is kept.
  for (const Case& c : {Case{"ค่าเช่า", std::nullopt, {"rent"}}, Case{"สมชาย", std::nullopt, {"rent"}},
                        Case{"  POWER ", std::nullopt, {"power"}}, Case{"", ExpenseCategory::utilities, {"power"}},
                        Case{"", std::nullopt, {"rent", "power"}}, Case{"ปลา", ExpenseCategory::rent, {}}}) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(expenseIds(filterShopExpenses(withOther, kExpenseShop, c.category, ReportPeriod::allTime(), c.search)),
              c.ids);
  }
}

}  // namespace
}  // namespace tamberlo
