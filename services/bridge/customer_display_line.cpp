/*
 * Builds a display line from a cart line and carries it to and from JSON, keeping a promotion
 * price only where it differs from the list price.
 */
#include "services/bridge/customer_display_line.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

CustomerDisplayLine CustomerDisplayLine::fromCart(const CartLine& line) {
  const double listPrice = line.listPrice.value_or(line.unitPrice);
  std::optional<double> promoPrice;
  // A list price of 100 sold at 80 gives promoPrice 80, so a quantity of 2 totals 160. Without a
  // list price the unit price stands in for it and no promotion is set.
  if (line.unitPrice != listPrice) promoPrice = line.unitPrice;
  return CustomerDisplayLine{.name = line.name, .qty = line.qty, .listPrice = listPrice, .promoPrice = promoPrice};
}

CustomerDisplayLine CustomerDisplayLine::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw JsonTypeError("customer display line is not a map");
  return CustomerDisplayLine{.name = json::readString(json, "name"),
                             .qty = json::readDouble(json, "qty"),
                             .listPrice = json::readDouble(json, "listPrice"),
                             .promoPrice = json::optDouble(json, "promoPrice")};
}

nlohmann::ordered_json CustomerDisplayLine::toJson() const {
  nlohmann::ordered_json json{{"name", name}, {"qty", qty}, {"listPrice", listPrice}};
  if (promoPrice) json["promoPrice"] = *promoPrice;
  return json;
}

}  // namespace tamberlo
