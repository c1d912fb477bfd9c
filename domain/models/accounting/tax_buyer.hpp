#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

// A saved buyer for full tax invoices.
struct TaxBuyer {
  std::string id;
  std::string storeId;
  std::string name;
  // ASCII digits only.
  std::string taxId;
  std::string address;
  // Head office or branch as printed on the invoice.
  std::string branch;
  std::string phone;
  std::string note;
  DateTime updatedAt;

  // A missing or bad date gives the clock's now.
  static TaxBuyer fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;
  // Only the ASCII digits, in order.
  static std::string normalizeTaxId(std::string_view text);

  bool operator==(const TaxBuyer&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo
