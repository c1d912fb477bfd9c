#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

enum class ShopNotificationType {
  voidReceipt,
  shiftToggle,
  attendance,
  creditPay,
  priceAdjust,
  stockAdjust,
  stockWithdraw,
  lowStock,
  nearExpiry,
  newProduct,
};

const char* toName(ShopNotificationType type);
// The title an entry of this type gets when it has none.
const char* defaultTitle(ShopNotificationType type);

// An entry of the shop's notification log.
struct ShopNotification {
  struct Patch {
    std::optional<bool> read;
  };

  std::string id;
  std::string storeId;
  ShopNotificationType type = ShopNotificationType::voidReceipt;
  std::string title;
  DateTime createdAt;
  std::string body;
  // Money involved, absent when none.
  std::optional<double> amount;
  std::string actor;
  // Empty when no receipt is concerned.
  std::string receiptNo;
  bool read = false;

  // A missing id gets a fresh UUID, a missing title the type's title, a
  // bad date the clock's now.
  static ShopNotification fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;
  ShopNotification copyWith(const Patch& patch) const;

  bool operator==(const ShopNotification&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo
