/*
 * Turns stored or received JSON into the id lists and shelf orders the order stores work with, and
 * shelf orders back into JSON. Lists go through one cleaning, so an order read back compares equal
 * to the one saved. A shelf orders value of the wrong shape throws, while a non-array id list just
 * gives an empty result.
 */
#include "services/catalog/saved_order_text.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace {

constexpr const char* kBadShelfOrders = "ลำดับสินค้าไม่ถูกต้อง";

}  // namespace

std::vector<std::string> cleanOrderIds(const nlohmann::ordered_json& ids) {
  std::vector<std::string> cleaned;
  if (!ids.is_array()) return cleaned;
  for (const auto& id : ids) {
    if (id.is_null()) continue;
    std::string text = trimWhitespace(id.is_string() ? id.get<std::string>() : id.dump());
    if (!text.empty() && std::find(cleaned.begin(), cleaned.end(), text) == cleaned.end()) cleaned.push_back(text);
  }
  return cleaned;
}

ShelfOrders cleanShelfOrders(const nlohmann::ordered_json& orders) {
  if (!orders.is_object()) throw FormatError(kBadShelfOrders);
  ShelfOrders cleaned;
  for (const auto& [key, ids] : orders.items()) {
    std::string shelfKey = trimWhitespace(key);
    if (shelfKey.empty() || !ids.is_array()) throw FormatError(kBadShelfOrders);
    auto same =
        std::find_if(cleaned.begin(), cleaned.end(), [&](const auto& entry) { return entry.first == shelfKey; });
    // Keys can meet after trimming: "x" and then " x" leave one entry, with the later list in the
    // earlier position.
    if (same != cleaned.end())
      same->second = cleanOrderIds(ids);
    else
      cleaned.emplace_back(std::move(shelfKey), cleanOrderIds(ids));
  }
  return cleaned;
}

nlohmann::ordered_json shelfOrdersJson(const ShelfOrders& orders) {
  auto json = nlohmann::ordered_json::object();
  for (const auto& [key, ids] : orders) json[key] = ids;
  return json;
}

}  // namespace tamberlo
