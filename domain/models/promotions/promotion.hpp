#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/promotions/promo_ladder_step.hpp"
#include "domain/models/promotions/promo_type.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One promotion rule of a shop. The record holds the fields of every kind;
// each kind reads its own subset.
struct Promotion {
  std::string id;  // a UUID
  std::string storeId;
  PromoType type = PromoType::percentOff;
  std::string name;
  bool enabled = true;
  std::vector<std::string> productIds;   // empty: every product
  std::vector<std::string> categoryIds;  // empty: every category
  double percentOff = 0;
  double amountOff = 0;  // baht off every unit in scope
  double buyQty = 1;
  std::optional<std::string> giftProductId;
  double giftQty = 1;
  double minBillAmount = 0;
  double minUnitPrice = 0;
  // Daily window in minutes after midnight; the end minute is outside it.
  std::optional<int64_t> startTimeMinutes;
  std::optional<int64_t> endTimeMinutes;
  double bundleQty = 2;
  double bundlePrice = 0;
  std::vector<PromoLadderStep> ladder;
  std::string note;
  std::optional<DateTime> createdAt;

  static Promotion fromJson(const nlohmann::ordered_json& json);
  // All 21 keys, always, in field order.
  nlohmann::ordered_json toJson() const;

  // Switching a rule on or off is its only change; edits build a new rule.
  struct Patch {
    std::optional<bool> enabled;
  };
  Promotion copyWith(const Patch& patch) const;

  // Whether the rule applies at a local time. A window whose end is before
  // its start runs past midnight; equal ends make an empty window.
  bool isActiveAt(const DateTime& time) const;
  // Whether a cart line takes part: never a counter-service line ("svc_").
  bool inScope(std::string_view productId, const std::optional<std::string>& categoryId) const;

  // Over id, type, name, enabled, productIds, percentOff, amountOff and
  // minUnitPrice only.
  bool operator==(const Promotion& o) const {
    return id == o.id && type == o.type && name == o.name && enabled == o.enabled && productIds == o.productIds &&
           percentOff == o.percentOff && amountOff == o.amountOff && minUnitPrice == o.minUnitPrice;
  }
  size_t hash() const { return hashOf(id, type, name, enabled, productIds, percentOff, amountOff, minUnitPrice); }
};

}  // namespace tamberlo
