#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// percent: of the delivery fee; fixed: baht per trip.
enum class CourierCommissionKind { percent, fixed };

const char* toName(CourierCommissionKind kind);
// The label of the choice in the courier editor.
const char* thaiLabel(CourierCommissionKind kind);

// A courier and the commission the shop pays per delivery.
struct DeliveryCourier {
  struct Patch {
    std::optional<std::string> name;
    std::optional<std::string> phone;
    std::optional<CourierCommissionKind> commissionKind;
    std::optional<double> commissionValue;
    std::optional<bool> active;
  };

  std::string id;
  std::string storeId;
  std::string name;
  std::string phone;
  CourierCommissionKind commissionKind = CourierCommissionKind::percent;
  double commissionValue = 30;
  // Offered for new deliveries.
  bool active = true;
  // No part of equality.
  DateTime createdAt;

  // A missing or bad date reads as the epoch, never as now.
  static DeliveryCourier fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // Id, shop and creation time are always kept.
  DeliveryCourier copyWith(const Patch& patch) const;

  // "30%", "12.4%", "40 บาท/เที่ยว".
  std::string commissionLabel() const;
  // Whole baht, halves away from zero; 0 for a fee of 0 or less.
  double commissionForFee(double deliveryFee) const;

  bool operator==(const DeliveryCourier& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo
