/*
 * Takes stock out of the shop by storing a withdrawal together with the lowered levels in one
 * commit. The callable built by withdrawnLevels is handed to the store with the withdrawal; when
 * run, it moves the ledger, returns the level rows and supplies the undo. Only after the awaited
 * add succeeds are the ledger's levels copied into the catalogue, the notification logged and low
 * stock checked. The text helpers build that notification's body.
 */
#include "services/stock/stock_withdraw_service.hpp"

#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"

namespace tamberlo {
namespace {

// The withdrawn quantities leave the ledger as the withdrawal's commit is
// queued, their levels in that commit, and come back when it is refused.
ListCommitTexts withdrawnLevels(StockWithdrawService::Parts parts, std::string storeId,
                                std::vector<StockWithdrawLine> lines) {
  return [&ledger = parts.ledger, &levels = parts.levels, storeId = std::move(storeId),
          lines = std::move(lines)]() -> ListCommitAlongside {
    StockLedger::ChangedIds changed;
    for (const StockWithdrawLine& line : lines) {
      // Read and set line by line, so a product listed twice is lowered twice: 10 with lines of 3
      // and 2 goes to 7, then 5, and its single row holds 5.
      ledger.set(line.productId, ledger.of(line.productId) - line.qty);
      changed.insert(line.productId);
    }
    // The undo adds quantities back instead of restoring old levels, so other moves made meanwhile
    // survive: 10 less 3 is 7, a sale of 1 makes 6, and the undo gives 9.
    return {.texts = levels.rowsFor(storeId, changed, ledger), .undo = [&ledger, lines] {
              for (const StockWithdrawLine& line : lines)
                ledger.set(line.productId, ledger.of(line.productId) + line.qty);
            }};
  };
}

// The catalogue shows the stored levels.
void showWithdrawnStock(CatalogProviders& catalog, const StockLedger& ledger,
                        const std::vector<StockWithdrawLine>& lines, const DateTime& now) {
  CatalogIndex& index = catalog.catalogIndexProvider();
  for (const StockWithdrawLine& line : lines) {
    if (const Product* product = index.byId(line.productId))
      index.upsert(product->copyWith({.stock = ledger.of(line.productId), .updatedAt = now}));
  }
  touchCatalog(catalog);
}

Future<StockWithdraw> storeStockWithdraw(StockWithdrawService::Parts parts, NewStockWithdraw withdraw, DateTime now) {
  // Ids, shop and lines are copied out first, because `withdraw` is moved into the store and they
  // are still needed after the wait.
  std::vector<std::string> ids;
  ids.reserve(withdraw.lines.size());
  for (const StockWithdrawLine& line : withdraw.lines) ids.push_back(line.productId);
  const std::string storeId = withdraw.storeId;
  const std::vector<StockWithdrawLine> lines = withdraw.lines;
  const StockWithdraw stored =
      co_await parts.withdraws.add(std::move(withdraw), withdrawnLevels(parts, storeId, lines));
  showWithdrawnStock(parts.catalog, parts.ledger, lines, now);
  ShopNotificationOptions options;
  if (stored.totalCost() > 0) options.amount = stored.totalCost();
  parts.notifications.logShopNotification(stockWithdrawNotificationBody(stored), "เบิกสินค้าใช้ในร้าน",
                                          ShopNotificationType::stockWithdraw, options);
  parts.alerts.checkAndLogLowStock(ids, storeId);
  co_return stored;
}

}  // namespace

// Counts lines, not distinct products: five lines with `shown` 3 give "a, b, c +2".
std::string stockWithdrawNames(const StockWithdraw& withdraw, size_t shown) {
  std::string text;
  for (size_t i = 0; i < withdraw.lines.size() && i < shown; ++i)
    text += (i ? ", " : "") + withdraw.lines[i].productName;
  if (withdraw.lines.size() > shown) text += " +" + std::to_string(withdraw.lines.size() - shown);
  return text;
}

std::string stockWithdrawNotificationBody(const StockWithdraw& withdraw) {
  std::string body = std::string(thaiLabel(withdraw.reason)) + " · " + stockWithdrawNames(withdraw, 3);
  const std::string note = trimWhitespace(withdraw.note);
  if (!note.empty()) body += " · " + note;
  return body;
}

Future<StockWithdraw> StockWithdrawService::withdraw(NewStockWithdraw withdraw, DateTime now) const {
  return storeStockWithdraw(parts_, std::move(withdraw), now);
}

}  // namespace tamberlo
