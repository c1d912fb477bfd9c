/*
 * Helpers that turn withdrawals and products into what the withdrawal screens show: a filtered
 * list, display texts, a unit cost and a parsed quantity. They keep no state, so they can be
 * called in any order. Formatting is left to shared helpers, so times follow the shop's clock and
 * quantities read as they do on the stock count sheet.
 */
#include "features/admin/stock/stock_withdraw_texts.hpp"

#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_edit_form.hpp"
#include "features/admin/stock/stock_count_sheet.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/stock/stock_withdraw_service.hpp"

namespace tamberlo {

namespace {

std::string twoDigitText(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::vector<const StockWithdraw*> shownStockWithdraws(const std::vector<StockWithdraw>& items,
                                                      const std::optional<std::string>& sessionStoreId,
                                                      const std::string& search) {
  const std::string needle = asciiLowerCase(trimWhitespace(search));
  std::vector<const StockWithdraw*> shown;
  for (const StockWithdraw& withdraw : items) {
    // A withdrawal is dropped only when both shop ids are filled in and differ; a missing or empty
    // id on either side lets it through.
    if (sessionStoreId && !sessionStoreId->empty() && !withdraw.storeId.empty() &&
        withdraw.storeId != *sessionStoreId) {
      continue;
    }
    if (!needle.empty()) {
      std::string text = std::string(thaiLabel(withdraw.reason)) + " " + withdraw.note + " " + withdraw.actor;
      for (const StockWithdrawLine& line : withdraw.lines) text += " " + line.productName;
      if (asciiLowerCase(text).find(needle) == std::string::npos) continue;
    }
    // The result points into items, so it holds only while that vector lives and is not changed.
    shown.push_back(&withdraw);
  }
  return shown;
}

std::string stockWithdrawCardNames(const StockWithdraw& withdraw) { return stockWithdrawNames(withdraw, 2); }

std::string stockWithdrawTime(const DateTime& at) {
  const DateTime shop = reportShopTime(at);
  return InventoryAlerts::thaiDay(shop) + " " + twoDigitText(shop.hour()) + ":" + twoDigitText(shop.minute());
}

std::string stockWithdrawQty(double qty) { return StockCountSheet::qty(qty); }

// With cost 0 and price 50 this gives 40.
double stockWithdrawUnitCost(const Product& product) { return product.cost > 0 ? product.cost : product.price * 0.8; }

std::optional<double> stockWithdrawQuantity(const std::string& text) {
  const double qty = readProductNumber(text);
  // Zero and negative numbers give none, and so does NaN, because the comparison is false for it.
  return qty > 0 ? std::optional<double>(qty) : std::nullopt;
}

}  // namespace tamberlo
