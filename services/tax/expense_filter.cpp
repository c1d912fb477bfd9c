/*
 * Narrows a list of expenses in one pass: an expense is dropped at the first test it fails, with
 * the plain comparisons ahead of the text search, and the rest are copied out.
 */
#include "services/tax/expense_filter.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::vector<ShopExpense> filterShopExpenses(const std::vector<ShopExpense>& expenses, const std::string& storeId,
                                            std::optional<ExpenseCategory> category, const ReportPeriod& period,
                                            std::string_view search) {
  const std::string query = asciiLowerCase(trimWhitespace(search));
  std::vector<ShopExpense> listed;
  for (const ShopExpense& expense : expenses) {
    if (!storeId.empty() && !expense.storeId.empty() && expense.storeId != storeId) continue;
    if (category && expense.category != *category) continue;
    if (!period.contains(expense.spentAt)) continue;
    if (!query.empty()) {
      // The fields form one text, so a query can run across a border: title "Ice" with note "bags"
      // is found by "ice bags".
      const std::string text =
          asciiLowerCase(expense.title + " " + expense.note + " " + expense.actor + " " + thaiLabel(expense.category));
      if (text.find(query) == std::string::npos) continue;
    }
    listed.push_back(expense);
  }
  return listed;
}

}  // namespace tamberlo
