/*
 * Turns one count line into JSON and back, strict about numbers and the name but lenient about the
 * id and time. One wrong number therefore throws out of the read, while a bad time only falls back
 * to the caller's.
 */
#include "services/stock/stock_count_draft_line.hpp"

#include "domain/models/common/json_error.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// Null counts as absent. This runs before each read by key, since indexing a const object by a
// missing key is undefined.
bool draftKeyAbsent(const ordered_json& json, const char* key) { return !json.contains(key) || json[key].is_null(); }

// A value as text: a text as it is, anything else in its JSON form.
std::string draftValueText(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::optional<double> draftNumber(const ordered_json& json, const char* key) {
  if (draftKeyAbsent(json, key)) return std::nullopt;
  if (!json[key].is_number()) throw JsonTypeError(std::string("stock count line: ") + key + " is not a number");
  return json[key].get<double>();
}

}  // namespace

ordered_json StockCountDraftLine::toJson() const {
  ordered_json json = {{"id", productId}, {"productId", productId}};
  // Tests presence, not value: a counted quantity of 0 is written, and a missing one leaves no
  // key.
  if (qty) json["qty"] = *qty;
  if (cost) json["cost"] = *cost;
  if (price) json["price"] = *price;
  json["by"] = by;
  json["at"] = at.toIso8601String();
  return json;
}

StockCountDraftLine StockCountDraftLine::fromJson(const ordered_json& json, const DateTime& now) {
  StockCountDraftLine line;
  // A null "productId" with an "id" of 42 gives the product id "42".
  const char* idKey = !draftKeyAbsent(json, "productId") ? "productId" : "id";
  if (!draftKeyAbsent(json, idKey)) line.productId = trimWhitespace(draftValueText(json[idKey]));
  line.qty = draftNumber(json, "qty");
  line.cost = draftNumber(json, "cost");
  line.price = draftNumber(json, "price");
  if (!draftKeyAbsent(json, "by")) {
    if (!json["by"].is_string()) throw JsonTypeError("stock count line: by is not a text");
    line.by = trimWhitespace(json["by"].get<std::string>());
  }
  // The draft store checks the time separately, so it does not cache lines dated by this fallback.
  line.at = timeOf(json).value_or(now);
  return line;
}

std::optional<DateTime> StockCountDraftLine::timeOf(const ordered_json& json) {
  return draftKeyAbsent(json, "at") ? std::nullopt : DateTime::tryParse(draftValueText(json["at"]));
}

}  // namespace tamberlo
