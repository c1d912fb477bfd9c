/*
 * Turns stored JSON into product records and back, derives changed copies, compares products and
 * picks the unit price for a sale. Reading goes through small helpers that tolerate odd tiers,
 * barcodes and blank units, while the other fields follow the stricter rules of the JSON readers.
 * Equality and the hash draw on one shared field list, so they cannot disagree about which fields
 * count. Pricing works on a finished record and changes nothing in it.
 */
#include "domain/models/catalog/product.hpp"

#include <algorithm>
#include <tuple>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/patch.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// The fields that equality and the hash compare, in their order.
auto equalityFields(const Product& p) {
  // The tuple holds references, not copies, so it must not outlive the product. A field added here
  // enters both the comparison and the hash.
  return std::tie(p.id, p.storeId, p.name, p.price, p.cost, p.stock, p.source, p.hasVat, p.hasTaxInvoice, p.vatExempt,
                  p.enableWholesale, p.enablePromo, p.promoPrice, p.earnPoints, p.trackStock, p.lowStockAlert,
                  p.customQty, p.openPrice, p.showOnCashier, p.consignment, p.featured, p.packOfId, p.breakPackId,
                  p.packQty, p.sortOrder, p.expiresAt, p.updatedAt);
}

// Only a list is read; elements that are not maps are skipped.
std::vector<WholesaleTier> readTiers(const Json& json) {
  std::vector<WholesaleTier> tiers;
  const Json* list = json::find(json, "wholesaleTiers");
  // Uses find instead of readArray because readArray throws on a value that is not a list, whereas
  // here such a value means no tiers. Inside a map element, a minQty or price of the wrong type
  // still throws.
  if (!list || !list->is_array()) return tiers;
  for (const auto& element : *list) {
    if (element.is_object()) tiers.push_back(WholesaleTier::fromJson(element));
  }
  return tiers;
}

// An element in its text form; null has none.
std::optional<std::string> barcodeText(const Json& element) {
  if (element.is_null()) return std::nullopt;
  // A barcode stored as the number 8850123 becomes "8850123". Lists and maps have no lenient text,
  // so they fall back to their JSON dump.
  return json::lenientString(&element).value_or(element.dump());
}

// Every element in its text form; empty texts are dropped (no trimming).
std::vector<std::string> readBarcodes(const Json& json) {
  std::vector<std::string> barcodes;
  // A missing or null key gives no barcodes, but a value that is not a list throws. The order is
  // kept, which matters because the first barcode is the main one.
  for (const auto& element : json::readArray(json, "barcodes")) {
    auto text = barcodeText(element);
    if (text && !text->empty()) barcodes.push_back(std::move(*text));
  }
  return barcodes;
}

std::string readUnit(const Json& json) {
  // Trimming comes before the empty test, so a unit of blanks only also becomes the default. The
  // fallback of readString would not catch that case, since it replaces only a missing or null
  // value.
  std::string unit = trimWhitespace(json::readString(json, "unit"));
  return unit.empty() ? kDefaultUnit : unit;
}

}  // namespace

Product Product::fromJson(const Json& json) {
  // The initializers run in the order written, so the first value that breaks its reader's rule
  // throws and no product is returned. A missing id is accepted here, unlike in CentralProduct. A
  // fractional sortOrder is cut towards zero: 2.7 reads as 2. A date that is not text, or cannot
  // be parsed, just leaves its field empty.
  return {
      .id = json::readString(json, "id"),
      .storeId = json::readString(json, "storeId"),
      .name = json::readString(json, "name"),
      .price = json::readDouble(json, "price"),
      .cost = json::readDouble(json, "cost"),
      .barcodes = readBarcodes(json),
      .categoryId = json::optString(json, "categoryId"),
      .categoryName = json::optString(json, "categoryName"),
      .unit = readUnit(json),
      .stock = json::readDouble(json, "stock"),
      .imageUrl = json::optString(json, "imageUrl"),
      .source = json::optString(json, "source"),
      .hasVat = json::readBool(json, "hasVat"),
      .hasTaxInvoice = json::readBool(json, "hasTaxInvoice"),
      .vatExempt = json::readBool(json, "vatExempt"),
      .enableWholesale = json::readBool(json, "enableWholesale"),
      .enablePromo = json::readBool(json, "enablePromo"),
      .promoPrice = json::readDouble(json, "promoPrice"),
      .earnPoints = json::readBool(json, "earnPoints", true),
      .trackStock = json::readBool(json, "trackStock", true),
      .lowStockAlert = json::readBool(json, "lowStockAlert"),
      .customQty = json::readBool(json, "customQty"),
      .openPrice = json::readBool(json, "openPrice"),
      .showOnCashier = json::readBool(json, "showOnCashier", true),
      .consignment = json::readBool(json, "consignment"),
      .online = json::readBool(json, "online"),
      .featured = json::readBool(json, "featured"),
      .noPromo = json::readBool(json, "noPromo"),
      .byWeight = json::readBool(json, "byWeight"),
      .wholesaleTiers = readTiers(json),
      .packOfId = json::optString(json, "packOfId"),
      .breakPackId = json::optString(json, "breakPackId"),
      .packQty = json::readDouble(json, "packQty"),
      .sortOrder = json::readInt(json, "sortOrder"),
      .expiresAt = json::optDateTolerant(json, "expiresAt"),
      .updatedAt = json::optDateTolerant(json, "updatedAt"),
  };
}

Json Product::toJson() const {
  // Starts as an explicit array so that a product without tiers writes [] and not null, which is
  // what a default Json value would give.
  Json tiers = Json::array();
  for (const auto& tier : wholesaleTiers) tiers.push_back(tier.toJson());
  return {
      {"id", id},
      {"storeId", storeId},
      {"name", name},
      {"price", json::number(price)},
      {"cost", json::number(cost)},
      {"barcodes", barcodes},
      {"categoryId", json::nullable(categoryId)},
      {"categoryName", json::nullable(categoryName)},
      {"unit", unit},
      {"stock", json::number(stock)},
      {"imageUrl", json::nullable(imageUrl)},
      {"source", json::nullable(source)},
      {"hasVat", hasVat},
      {"hasTaxInvoice", hasTaxInvoice},
      {"vatExempt", vatExempt},
      {"enableWholesale", enableWholesale},
      {"enablePromo", enablePromo},
      {"promoPrice", json::number(promoPrice)},
      {"earnPoints", earnPoints},
      {"trackStock", trackStock},
      {"lowStockAlert", lowStockAlert},
      {"customQty", customQty},
      {"openPrice", openPrice},
      {"showOnCashier", showOnCashier},
      {"consignment", consignment},
      {"online", online},
      {"featured", featured},
      {"noPromo", noPromo},
      {"byWeight", byWeight},
      {"wholesaleTiers", std::move(tiers)},
      {"packOfId", json::nullable(packOfId)},
      {"breakPackId", json::nullable(breakPackId)},
      {"packQty", json::number(packQty)},
      {"sortOrder", sortOrder},
      {"expiresAt", json::nullable(expiresAt)},
      {"updatedAt", json::nullable(updatedAt)},
  };
}

// A Patch member takes effect only through its line here; one added to the struct alone would be
// ignored silently. categoryId and categoryName are singly optional in Patch, so this method can
// replace them but not clear them. updatedAt is not advanced by itself: a caller that wants a new
// time must pass it.
Product Product::copyWith(const Patch& patch) const {
  Product next = *this;
  applyPatch(next.name, patch.name);
  applyPatch(next.price, patch.price);
  applyPatch(next.cost, patch.cost);
  applyPatch(next.barcodes, patch.barcodes);
  applyPatch(next.categoryId, patch.categoryId);
  applyPatch(next.categoryName, patch.categoryName);
  applyPatch(next.unit, patch.unit);
  applyPatch(next.stock, patch.stock);
  applyPatch(next.imageUrl, patch.imageUrl);
  applyPatch(next.source, patch.source);
  applyPatch(next.hasVat, patch.hasVat);
  applyPatch(next.vatExempt, patch.vatExempt);
  applyPatch(next.enableWholesale, patch.enableWholesale);
  applyPatch(next.enablePromo, patch.enablePromo);
  applyPatch(next.promoPrice, patch.promoPrice);
  applyPatch(next.earnPoints, patch.earnPoints);
  applyPatch(next.trackStock, patch.trackStock);
  applyPatch(next.lowStockAlert, patch.lowStockAlert);
  applyPatch(next.customQty, patch.customQty);
  applyPatch(next.openPrice, patch.openPrice);
  applyPatch(next.showOnCashier, patch.showOnCashier);
  applyPatch(next.consignment, patch.consignment);
  applyPatch(next.wholesaleTiers, patch.wholesaleTiers);
  applyPatch(next.packOfId, patch.packOfId);
  applyPatch(next.breakPackId, patch.breakPackId);
  applyPatch(next.packQty, patch.packQty);
  applyPatch(next.sortOrder, patch.sortOrder);
  applyPatch(next.expiresAt, patch.expiresAt);
  applyPatch(next.updatedAt, patch.updatedAt);
  return next;
}

bool Product::operator==(const Product& other) const { return equalityFields(*this) == equalityFields(other); }

size_t Product::hash() const {
  // Unpacks the tuple into separate arguments for hashOf. Two products that differ only in, say,
  // barcodes compare equal and also hash alike, as hashed containers require.
  return std::apply([](const auto&... field) { return hashOf(field...); }, equalityFields(*this));
}

double productUnitPrice(const Product& product, bool wholesale, double qty) {
  // Tiers take precedence over a promotion. A wholesale sale of a product without tiers falls
  // through to the promotional and list prices below.
  if (wholesale && !product.wholesaleTiers.empty()) {
    // Sorts a copy, because the product is const and its tiers may be stored in any order.
    std::vector<WholesaleTier> tiers = product.wholesaleTiers;
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const WholesaleTier& a, const WholesaleTier& b) { return a.minQty < b.minQty; });
    // Starting at the lowest tier means a quantity below every minimum still gets that tier's
    // price. With tiers 12 at 9 baht and 1 at 10 baht, the sorted order is 1, 12: quantity 0.5 or
    // 5 costs 10 per unit, and 12 costs 9.
    const WholesaleTier* chosen = &tiers.front();
    for (const auto& tier : tiers) {
      // There is no early exit, so the last tier that fits wins, which after sorting is the one
      // with the highest minimum. Between equal minimums the later in the stored list wins, as the
      // sort is stable. The 1e-9 absorbs floating-point error: 0.1 + 0.7 gives 0.7999999999999999,
      // yet it reaches a tier that starts at 0.8.
      if (tier.minQty <= qty + 1e-9) chosen = &tier;
    }
    return chosen->price;
  }
  // A promotional price of 0 or less counts as not set, so the list price applies even with
  // enablePromo on.
  if (product.enablePromo && product.promoPrice > 0) return product.promoPrice;
  return product.price;
}

}  // namespace tamberlo
