/*
 * Adds forgiving reads and finite-only writes over the strict readers, so that one odd stored
 * value need not fail a record.
 */
#include "domain/models/common/record_json.hpp"

#include "platform/uuid/uuid.hpp"

namespace tamberlo::json {

bool trueOnly(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  return v && v->is_boolean() && v->get<bool>();
}

std::string textForm(const Json* value) {
  if (!value || value->is_null()) return "";
  if (value->is_string()) return value->get<std::string>();
  if (auto text = lenientString(value)) return *text;
  // Lists and maps get here, as lenientString has no text for them, and come out as compact JSON.
  return value->dump();
}

std::string idOrFreshUuid(const Json& o, std::string_view key) {
  auto id = optString(o, key);
  return id ? *id : newUuidV4();
}

DateTime lenientDateOrNow(const Json& o, std::string_view key, const Clock& clock) {
  const Json* v = find(o, key);
  // A missing date goes in as the text "null", which is no date, so it ends at the clock like bad
  // text.
  auto parsed = DateTime::tryParse(v ? textForm(v) : "null");
  return parsed ? *parsed : clock.now();
}

void putFinite(Json& out, const char* key, double value) {
  if (isWritable(value)) out[key] = number(value);
}

Json numberOrNull(std::optional<double> value) {
  if (!value || !isWritable(*value)) return nullptr;
  return number(*value);
}

}  // namespace tamberlo::json
