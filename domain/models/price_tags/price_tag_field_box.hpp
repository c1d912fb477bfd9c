#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The fields a price tag can show, in declaration order.
enum class PriceTagField { shopName, category, productName, price, unit, barcode };

inline constexpr PriceTagField kPriceTagFields[] = {PriceTagField::shopName,    PriceTagField::category,
                                                    PriceTagField::productName, PriceTagField::price,
                                                    PriceTagField::unit,        PriceTagField::barcode};

const char* toName(PriceTagField field);
// The field of exactly that name, or none.
std::optional<PriceTagField> priceTagFieldFromName(std::string_view name);

// A rectangle as fractions of the tag's content area.
struct PriceTagFieldBox {
  double x = 0;
  double y = 0;
  double width = .3;
  double height = .15;

  // Numbers are taken, anything else gives the default; then bounded.
  static PriceTagFieldBox fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // Finite, at least .04 wide and high, and inside the tag.
  PriceTagFieldBox bounded() const;
};

// Boxes by field, in the order their fields were first set.
struct PriceTagBoxes {
  std::vector<std::pair<PriceTagField, PriceTagFieldBox>> entries;

  const PriceTagFieldBox* find(PriceTagField field) const;
  // Replaces the field's box in its place, or appends it.
  void set(PriceTagField field, const PriceTagFieldBox& box);
  bool empty() const { return entries.empty(); }
  std::size_t size() const { return entries.size(); }
};

}  // namespace tamberlo
