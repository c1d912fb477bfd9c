#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// A saved customer of the counter services, cleaned while it is read.
struct ServiceContact {
  // May be empty; no id is made when reading.
  std::string id;
  std::string storeId;
  ShopServiceKind kind = ShopServiceKind::billPay;
  DateTime updatedAt;
  std::string customerName;
  // ASCII digits only.
  std::string nationalId;
  // ASCII digits only.
  std::string phone;
  std::string bankName;
  std::string accountNo;
  std::string accountName;
  std::string billRef;

  // A missing or bad date gives the clock's now.
  static ServiceContact fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  // The first of name, account name, phone and bill reference that is not
  // blank, else the kind's Thai name.
  std::string title() const;
  // The kind's Thai name and the details worth showing, joined by " · ".
  std::string subtitle() const;

  // Compares id, storeId, kind, phone, customerName and billRef only.
  bool operator==(const ServiceContact& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo
