#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/accounting/shop_expense.hpp"
#include "services/reports/report_period.hpp"

namespace tamberlo {

// The expenses the expenses page lists, in the order given: of the shop
// (when both ids are set), of the category (none: all), whose shop day lies
// in the period, and whose title, note, actor and category label hold the
// search text.
std::vector<ShopExpense> filterShopExpenses(const std::vector<ShopExpense>& expenses, const std::string& storeId,
                                            std::optional<ExpenseCategory> category, const ReportPeriod& period,
                                            std::string_view search);

}  // namespace tamberlo
