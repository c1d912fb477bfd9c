/*
 * Builds cart lines from catalogue products or stored JSON, writes them back, and compares and
 * hashes them. A line takes copies of the product's details, so later changes to the product do
 * not alter it. Equality and hash draw on a single list of fields, which keeps them consistent
 * with each other.
 */
#include "domain/models/sale/cart_line.hpp"

#include <tuple>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/patch.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Returns references into the line, not copies, so the result must not outlive it. Adding a field
// here changes both equality and hash.
auto equalityFields(const CartLine& l) {
  return std::tie(l.lineId, l.productId, l.name, l.unitPrice, l.qty, l.discount, l.vatExempt, l.serviceVatAmount,
                  l.unitCost, l.costBasisUnitPrice, l.imageUrl, l.packOfId, l.packQty);
}

std::optional<std::string> firstBarcode(const Product& product) {
  if (product.barcodes.empty()) return std::nullopt;
  return product.barcodes.front();
}

}  // namespace

// The price is asked for a quantity of 1, so a caller that raises the quantity must set a new
// unitPrice itself if the price depends on it. listPrice keeps the product's normal price even
// when wholesale sets another unitPrice. Either the exempt flag or a missing hasVat makes the line
// VAT-exempt. Each call draws a new lineId, so two lines made from one product are never merged by
// equality.
CartLine CartLine::fromProduct(const Product& product, std::optional<std::string> barcode, bool wholesale) {
  return {
      .lineId = newUuidV4(),
      .productId = product.id,
      .name = product.name,
      .unitPrice = productUnitPrice(product, wholesale, 1),
      .qty = 1,
      .unit = product.unit,
      .barcode = barcode ? std::move(barcode) : firstBarcode(product),
      .categoryId = product.categoryId,
      .byWeight = product.byWeight,
      .discount = 0,
      .listPrice = product.price,
      .vatExempt = product.vatExempt || !product.hasVat,
      .serviceVatAmount = std::nullopt,
      .unitCost = product.cost,
      .costBasisUnitPrice = std::nullopt,
      .imageUrl = product.imageUrl,
      .packOfId = product.packOfId,
      .packQty = product.packQty,
  };
}

// Five keys are required: the two ids, the name, the unit price and the quantity. The others fall
// back when absent, so records stored without them still load.
CartLine CartLine::fromJson(const Json& json) {
  return {
      .lineId = json::requireString(json, "lineId"),
      .productId = json::requireString(json, "productId"),
      .name = json::requireString(json, "name"),
      .unitPrice = json::requireDouble(json, "unitPrice"),
      .qty = json::requireDouble(json, "qty"),
      .unit = json::readString(json, "unit", kDefaultUnit),
      .barcode = json::optString(json, "barcode"),
      .categoryId = json::optString(json, "categoryId"),
      .byWeight = json::readBool(json, "byWeight"),
      .discount = json::readDouble(json, "discount"),
      .listPrice = json::optDouble(json, "listPrice"),
      .vatExempt = json::readBool(json, "vatExempt"),
      .serviceVatAmount = json::optDouble(json, "serviceVatAmount"),
      .unitCost = json::readDouble(json, "unitCost"),
      .costBasisUnitPrice = json::optDouble(json, "costBasisUnitPrice"),
      .imageUrl = json::optString(json, "imageUrl"),
      .packOfId = json::optString(json, "packOfId"),
      .packQty = json::readDouble(json, "packQty"),
  };
}

Json CartLine::toJson() const {
  Json out = {
      {"lineId", lineId},
      {"productId", productId},
      {"name", name},
      {"unitPrice", json::number(unitPrice)},
      {"qty", json::number(qty)},
      {"unit", unit},
      {"barcode", json::nullable(barcode)},
      {"categoryId", json::nullable(categoryId)},
      {"byWeight", byWeight},
      {"discount", json::number(discount)},
      {"listPrice", json::nullable(listPrice)},
      {"vatExempt", vatExempt},
      {"serviceVatAmount", json::nullable(serviceVatAmount)},
      {"unitCost", json::number(unitCost)},
  };
  // The object keeps insertion order, so this key has to be added between unitCost and imageUrl to
  // hold its place. It is left out when unset, whereas imageUrl is written either way.
  if (costBasisUnitPrice) out["costBasisUnitPrice"] = json::number(*costBasisUnitPrice);
  out["imageUrl"] = json::nullable(imageUrl);
  if (packOfId) out["packOfId"] = *packOfId;
  // A packQty of 0 is the struct's default and is left out.
  if (packQty > 0) out["packQty"] = json::number(packQty);
  return out;
}

CartLine CartLine::copyWith(const Patch& patch) const {
  // The discount is an amount on the whole line and is not rescaled. A line of 20 × 3 − 10 comes
  // to 50; patching qty to 2 alone gives 20 × 2 − 10 = 30.
  CartLine next = *this;
  applyPatch(next.unitPrice, patch.unitPrice);
  applyPatch(next.qty, patch.qty);
  applyPatch(next.discount, patch.discount);
  applyPatch(next.listPrice, patch.listPrice);
  applyPatch(next.costBasisUnitPrice, patch.costBasisUnitPrice);
  return next;
}

bool CartLine::operator==(const CartLine& other) const { return equalityFields(*this) == equalityFields(other); }

size_t CartLine::hash() const {
  // Unpacks the tied fields into one hashOf call, in the order equalityFields lists them.
  return std::apply([](const auto&... field) { return hashOf(field...); }, equalityFields(*this));
}

}  // namespace tamberlo
