/*
 * Moves shared stock for one sale inside a cloud transaction. syncManagedSaleStock drops the sales
 * that must not move stock, then settle reads the shop's sales document, the receipt and the
 * patches, has managedStockPlan derive the deltas, and writes patches and receipt together. Every
 * read comes before the first write. The quantities put on the receipt are part of what the plan
 * is given the next time the sale is synced.
 */
#include "services/returns/sync_managed_sale_stock.hpp"

#include "core/demo_shop.hpp"
#include "services/returns/managed_stock_plan.hpp"
#include "services/returns/return_database.hpp"
#include "services/returns/return_error.hpp"
#include "services/returns/sale_return_store.hpp"
#include "services/returns/shop_stock_documents.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kBadShared = "ข้อมูลสต็อกที่ใช้ร่วมกันไม่ถูกต้อง";

// Adds a signed delta to the level in the patch: stock 10 with delta -2 becomes 8. It throws
// before anything is written, so one bad product stops the whole sale's settlement.
void applyDelta(Json& patches, const std::string& productId, double delta, const std::string& shop) {
  auto it = patches.find(productId);
  const bool usable = it != patches.end() && it->is_object() && it->value("stockManaged", Json()) == true &&
                      ownedByShop(*it, shop) && it->contains("stock") && (*it)["stock"].is_number();
  if (!usable) throw ReturnError(kBadShared);
  (*it)["stock"] = (*it)["stock"].get<double>() + delta;
}

Future<void> settle(ReturnTransaction& transaction, CloudSyncServices cloud, Sale sale, std::string shop) {
  const std::optional<Json> salesDoc = co_await transaction.get(shopSalesPath(shop));
  const Json since = objectField(salesDoc, "stockManagedSince");
  if (since.empty()) co_return;
  const std::string receiptPath = SaleReturnStore::receiptPath(shop, sale.id);
  const std::optional<Json> receipt = co_await transaction.get(receiptPath);
  const ManagedStockPlan plan = managedStockPlan(sale, since, receipt);
  if (plan.quantities.empty()) co_return;
  const std::optional<Json> patchesDoc = co_await transaction.get(productPatchesPath(shop));
  Json patches = objectField(patchesDoc, "patches");
  for (const auto& [productId, delta] : plan.deltas) applyDelta(patches, productId, delta, shop);

  // When no level moves, the patches stay unwritten but the receipt still records its quantities.
  if (!plan.deltas.empty()) {
    co_await cloud.scope.requireCloud(shop);
    writeProductPatches(transaction, shop, patches, cloud.clock.now());
  }
  co_await cloud.scope.requireCloud(shop);
  // An existing receipt is sent only its id, shop and quantities; a new one starts from the whole
  // sale.
  Json record = receipt ? Json::object() : sale.toJson();
  record["id"] = sale.id;
  record["storeId"] = shop;
  Json applied = Json::object();
  for (const auto& [productId, qty] : plan.quantities) applied[productId] = qty;
  record["managedStockQuantities"] = applied;
  transaction.set(receiptPath, record);
}

}  // namespace

Future<void> syncManagedSaleStock(CloudSyncServices cloud, Sale sale) {
  const std::string shop = normalizePhone(sale.storeId);
  if (sale.returnInfo || DemoShop::isDemo(sale.storeId) || DemoShop::isDemo(shop)) co_return;
  if (co_await cloud.scope.isDeviceOnly(shop)) co_return;
  FirestoreReturnDatabase database(cloud.cloud.documents, cloud.retry, [&app = cloud.app] { return app.exists(); });
  co_await database.transaction(
      [cloud, sale, shop](ReturnTransaction& transaction) { return settle(transaction, cloud, sale, shop); });
}

}  // namespace tamberlo
