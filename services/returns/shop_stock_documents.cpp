/*
 * Gives returns and shared-stock syncing one common way to address, read and write a shop's stock
 * documents. Reads are tolerant: a missing document, a missing key or a value of another type all
 * come back as an empty object, so callers can loop over the result unchecked.
 */
#include "services/returns/shop_stock_documents.hpp"

#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

std::string shopSalesPath(const std::string& storeId) { return "shopSales/" + storeId; }

std::string productPatchesPath(const std::string& storeId) { return "shopProductPatches/" + storeId; }

Json objectField(const std::optional<Json>& document, const char* key) {
  if (!document) return Json::object();
  auto it = document->find(key);
  return it != document->end() && it->is_object() ? *it : Json::object();
}

// Only the record's side is normalized here, so `shop` must already be in normal form. A "storeId"
// that is missing or not text counts as not owned.
bool ownedByShop(const Json& record, const std::string& shop) {
  auto it = record.find("storeId");
  return it != record.end() && it->is_string() && normalizePhone(it->get<std::string>()) == shop;
}

void writeProductPatches(ReturnTransaction& transaction, const std::string& shop, const Json& patches,
                         const DateTime& now) {
  transaction.set(productPatchesPath(shop), Json{{"storeId", shop},
                                                 {"schema", "product_patches_v1"},
                                                 {"patches", patches},
                                                 {"updatedAt", now.toUtc().toIso8601String()}});
}

}  // namespace tamberlo
