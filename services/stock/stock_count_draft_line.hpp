#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// One counted product of a stock count in progress: the counted quantity,
// a new cost and a new price, each optional, with who entered it and when.
struct StockCountDraftLine {
  std::string productId;
  std::optional<double> qty;
  std::optional<double> cost;
  std::optional<double> price;
  std::string by;  // empty when no one was named
  DateTime at;     // local time of the entering device

  // No quantity, cost or price: never stored; storing it removes the line.
  bool isEmpty() const { return !qty && !cost && !price; }

  // "id", "productId", then "qty", "cost" and "price" when present, "by", "at".
  nlohmann::ordered_json toJson() const;
  // JsonTypeError when a number or "by" has another type; an "at" that does
  // not read gives `now`.
  static StockCountDraftLine fromJson(const nlohmann::ordered_json& json, const DateTime& now);
  // The line's "at" when it reads; none takes the time of reading.
  static std::optional<DateTime> timeOf(const nlohmann::ordered_json& json);

  bool operator==(const StockCountDraftLine&) const = default;
};

}  // namespace tamberlo
