#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/models/catalog/product.hpp"
#include "domain/models/common/optional_text.hpp"
#include "domain/models/common/record_hash.hpp"

namespace tamberlo {

// Line kinds follow from the product id alone. A counter-service line (the
// money paid for a transfer, top-up or bill) has an id beginning "svc_"; its
// fee line begins "svc_fee_" and so is a counter-service line too. Every
// other line is a goods line, the till's own charges included.
inline bool isShopServiceId(std::string_view productId) { return productId.starts_with("svc_"); }
inline bool isServiceFeeId(std::string_view productId) { return productId.starts_with("svc_fee_"); }
// The delivery fee's line: goods, yet never stock and never VAT.
inline constexpr std::string_view kDeliveryLineProductId = "_delivery";
// A one-off item keyed at the till with its own price belongs to no catalogue.
inline constexpr std::string_view kCustomPriceIdPrefix = "custom_";
inline bool isCustomPriceId(std::string_view productId) { return productId.starts_with(kCustomPriceIdPrefix); }

// One line of the till's cart and, unchanged, of a stored sale.
struct CartLine {
  std::string lineId;  // a random version-4 UUID for a line made from a product
  std::string productId;
  std::string name;
  double unitPrice = 0;  // baht charged per unit
  double qty = 0;        // fractional for goods sold by weight
  std::string unit = kDefaultUnit;
  OptionalText barcode;
  OptionalText categoryId;
  bool byWeight = false;
  double discount = 0;  // on the whole line, baht
  std::optional<double> listPrice;
  bool vatExempt = false;
  std::optional<double> serviceVatAmount;  // VAT contained in a service-fee line
  double unitCost = 0;
  std::optional<double> costBasisUnitPrice;  // price an estimated cost is based on
  OptionalText imageUrl;
  OptionalText packOfId;
  double packQty = 0;

  // One unit of the product, priced by productUnitPrice for one unit. The
  // barcode is the given one, else the product's first.
  static CartLine fromProduct(const Product& product, std::optional<std::string> barcode, bool wholesale);

  // Strict: a missing required key or a value of the wrong type throws
  // JsonTypeError.
  static CartLine fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  // A given member replaces its field; nothing can be set to none.
  struct Patch {
    std::optional<double> unitPrice;
    std::optional<double> qty;
    std::optional<double> discount;
    std::optional<double> listPrice;
    std::optional<double> costBasisUnitPrice;
  };
  CartLine copyWith(const Patch& patch) const;

  // unitPrice × qty − discount.
  double lineAmount() const { return unitPrice * qty - discount; }
  bool isShopService() const { return isShopServiceId(productId); }
  bool isServiceFee() const { return isServiceFeeId(productId); }

  // unit, barcode, categoryId, byWeight and listPrice take no part.
  bool operator==(const CartLine& other) const;
  size_t hash() const;
};

}  // namespace tamberlo
