#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/catalog/wholesale_tier.hpp"
#include "domain/models/common/record_hash.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

inline constexpr const char* kDefaultUnit = "ชิ้น";

// One item of a shop's catalogue. Fields are in the order of the JSON keys.
struct Product {
  std::string id;  // "p_" + 8 characters of a UUID, or a fixed demo id
  std::string storeId;
  std::string name;
  double price = 0;                   // list price per unit, baht
  double cost = 0;                    // cost per unit, baht
  std::vector<std::string> barcodes;  // the first one is the main barcode
  std::optional<std::string> categoryId;
  std::optional<std::string> categoryName;
  std::string unit = kDefaultUnit;
  double stock = 0;  // units on hand; fractional for goods sold by weight
  std::optional<std::string> imageUrl;
  std::optional<std::string> source;
  bool hasVat = false;
  bool hasTaxInvoice = false;
  bool vatExempt = false;
  bool enableWholesale = false;  // does not gate the tiers: see productUnitPrice
  bool enablePromo = false;
  double promoPrice = 0;  // used only with enablePromo and above 0
  bool earnPoints = true;
  bool trackStock = true;
  bool lowStockAlert = false;
  bool customQty = false;
  bool openPrice = false;  // the seller sets the price when selling
  bool showOnCashier = true;
  bool consignment = false;
  bool online = false;
  bool featured = false;
  bool noPromo = false;
  bool byWeight = false;  // each sale adds its own cart line
  std::vector<WholesaleTier> wholesaleTiers;
  std::optional<std::string> packOfId;     // on a pack: the piece product it holds
  std::optional<std::string> breakPackId;  // on a piece: the pack broken open to refill it
  double packQty = 0;                      // pieces per pack
  int64_t sortOrder = 0;                   // shelf position, smaller first
  std::optional<DateTime> expiresAt;
  std::optional<DateTime> updatedAt;

  // Reads leniently where the record allows (tiers, barcodes, dates); a value
  // of the wrong type elsewhere throws JsonTypeError.
  static Product fromJson(const nlohmann::ordered_json& json);
  // Every key, always, nulls included.
  nlohmann::ordered_json toJson() const;

  // A member left out keeps the field. For the doubly optional members a
  // given empty value clears the field: {.imageUrl = std::optional<std::string>()}.
  // id, storeId, hasTaxInvoice, online, featured, noPromo and byWeight are
  // always carried over.
  struct Patch {
    std::optional<std::string> name;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<std::vector<std::string>> barcodes;
    std::optional<std::string> categoryId;
    std::optional<std::string> categoryName;
    std::optional<std::string> unit;
    std::optional<double> stock;
    std::optional<std::optional<std::string>> imageUrl;
    std::optional<std::optional<std::string>> source;
    std::optional<bool> hasVat;
    std::optional<bool> vatExempt;
    std::optional<bool> enableWholesale;
    std::optional<bool> enablePromo;
    std::optional<double> promoPrice;
    std::optional<bool> earnPoints;
    std::optional<bool> trackStock;
    std::optional<bool> lowStockAlert;
    std::optional<bool> customQty;
    std::optional<bool> openPrice;
    std::optional<bool> showOnCashier;
    std::optional<bool> consignment;
    std::optional<std::vector<WholesaleTier>> wholesaleTiers;
    std::optional<std::optional<std::string>> packOfId;
    std::optional<std::optional<std::string>> breakPackId;
    std::optional<double> packQty;
    std::optional<int64_t> sortOrder;
    std::optional<std::optional<DateTime>> expiresAt;
    std::optional<DateTime> updatedAt;
  };
  Product copyWith(const Patch& patch) const;

  // Over 27 fields: barcodes, categoryId, categoryName, unit, imageUrl,
  // online, noPromo, byWeight and wholesaleTiers take no part.
  bool operator==(const Product& other) const;
  size_t hash() const;
};

// The unit price at the till: a wholesale tier in wholesale mode (whenever
// the product has tiers), else the promotional price, else the list price.
double productUnitPrice(const Product& product, bool wholesale, double qty);

}  // namespace tamberlo
