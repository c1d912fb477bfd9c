#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/catalog/stock_withdraw.hpp"
#include "services/stock/stock_withdraw_service.hpp"

namespace tamberlo {

// The withdrawals a page shows: the shop's and those without a shop (all
// without a session), matching the lower-cased search over reason, note,
// actor and product names.
std::vector<const StockWithdraw*> shownStockWithdraws(const std::vector<StockWithdraw>& items,
                                                      const std::optional<std::string>& sessionStoreId,
                                                      const std::string& search);

// "a, b" and " +3" for three or more lines.
std::string stockWithdrawCardNames(const StockWithdraw& withdraw);
// "d MMM yyyy HH:mm" in Thai, in shop time.
std::string stockWithdrawTime(const DateTime& at);
// "#,##0.###".
std::string stockWithdrawQty(double qty);
// cost above 0, else price × 0.8.
double stockWithdrawUnitCost(const Product& product);
// The quantity text, or none when it does not read above 0.
std::optional<double> stockWithdrawQuantity(const std::string& text);

}  // namespace tamberlo
