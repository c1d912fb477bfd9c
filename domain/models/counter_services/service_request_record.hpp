#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// One served counter-service request, kept in memory only. The customer's
// personal data is wiped once it is two years old.
struct ServiceRequestRecord {
  struct Patch {
    std::optional<std::string> customerName;
    std::optional<std::string> nationalId;
    std::optional<std::string> phone;
    std::optional<bool> piiCleared;
  };

  std::string id;
  std::string storeId;
  ShopServiceKind kind = ShopServiceKind::transfer;
  DateTime createdAt;
  double amount = 0;
  // The total fee charged.
  double fee = 0;
  std::string customerName;
  std::string nationalId;
  std::string phone;
  std::string bankName;
  std::string accountNo;
  std::string accountName;
  std::string billRef;
  std::string note;
  bool piiCleared = false;

  // Every key is always written; there is no reader.
  nlohmann::ordered_json toJson() const;
  ServiceRequestRecord copyWith(const Patch& patch) const;
  // The personal data is still held and at least 730 days old.
  bool piiExpired(const Clock& clock) const;
  // Name, national id and phone emptied; the transfer and bill data kept.
  ServiceRequestRecord clearedPii() const;

  // Compares id, kind, createdAt, amount, fee and piiCleared only.
  bool operator==(const ServiceRequestRecord& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo
