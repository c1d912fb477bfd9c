#include "services/stock/stock_withdraw_service.hpp"

#include "domain/models/common/record_text.hpp"
#include "platform/log/logger.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/stock/inventory_alerts.hpp"
#include "services/stock/stock_ledger.hpp"
#include "services/stock/stock_level_store.hpp"

namespace tamberlo {
namespace {

// The withdrawn quantities leave the ledger and the catalogue in one step.
StockLedger::ChangedIds holdWithdrawnStock(CatalogProviders& catalog, StockLedger& ledger,
                                           const std::vector<StockWithdrawLine>& lines, const DateTime& now) {
  CatalogIndex& index = catalog.catalogIndexProvider();
  StockLedger::ChangedIds changed;
  for (const StockWithdrawLine& line : lines) {
    const double next = ledger.of(line.productId) - line.qty;
    ledger.set(line.productId, next);
    changed.insert(line.productId);
    if (const Product* product = index.byId(line.productId))
      index.upsert(product->copyWith({.stock = next, .updatedAt = now}));
  }
  touchCatalog(catalog);
  return changed;
}

Future<StockWithdraw> storeStockWithdraw(StockWithdrawService::Parts parts, NewStockWithdraw withdraw, DateTime now) {
  std::vector<std::string> ids;
  ids.reserve(withdraw.lines.size());
  for (const StockWithdrawLine& line : withdraw.lines) ids.push_back(line.productId);
  const std::string storeId = withdraw.storeId;
  const std::vector<StockWithdrawLine> lines = withdraw.lines;
  const StockWithdraw stored = co_await parts.withdraws.add(std::move(withdraw));
  const StockLedger::ChangedIds changed = holdWithdrawnStock(parts.catalog, parts.ledger, lines, now);
  if (!storeId.empty()) {
    // The levels outlive the run, as a sale's do.
    parts.levels.store(storeId, changed, parts.ledger).onComplete([&logger = parts.logger](const Future<void>& done) {
      if (done.hasError()) logger.debug("stock withdrawal levels not stored");
    });
  }
  ShopNotificationOptions options;
  if (stored.totalCost() > 0) options.amount = stored.totalCost();
  parts.notifications.logShopNotification(stockWithdrawNotificationBody(stored), "เบิกสินค้าใช้ในร้าน",
                                          ShopNotificationType::stockWithdraw, options);
  parts.alerts.checkAndLogLowStock(ids, storeId);
  co_return stored;
}

}  // namespace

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
