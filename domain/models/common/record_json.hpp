#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/models/common/json_read.hpp"
#include "platform/time/clock.hpp"

// Readers and writers that the settings and shop records share on top of the
// strict readers.
namespace tamberlo::json {

// True only for a stored JSON true; anything else, missing included, false.
bool trueOnly(const Json& o, std::string_view key);

// The text form of any value: text as it is, a number in its decimal form,
// a flag as "true"/"false"; missing or null gives the empty text.
std::string textForm(const Json* value);

// A text id; missing or null gives a fresh random UUID.
std::string idOrFreshUuid(const Json& o, std::string_view key);

// Dates read leniently: whatever is stored is taken in its text form and
// parsed; what does not parse gives the current local time.
DateTime lenientDateOrNow(const Json& o, std::string_view key, const Clock& clock);

// Enums by exact name. Strict: a present non-text value fails the read.
template <class E, size_t N>
E enumStrict(const Json& o, std::string_view key, const std::pair<E, const char*> (&table)[N], E fallback) {
  auto name = optString(o, key);
  return name ? enumFromName(*name, table, fallback) : fallback;
}
// Loose: a non-text value never matches and gives the fallback.
template <class E, size_t N>
E enumLoose(const Json& o, std::string_view key, const std::pair<E, const char*> (&table)[N], E fallback) {
  const Json* v = find(o, key);
  return v && v->is_string() ? enumFromName(v->get<std::string>(), table, fallback) : fallback;
}

// Writes a number only when it is finite, so that a stored form never holds
// a null where its reader expects a number; the reader takes the key as
// missing.
void putFinite(Json& out, const char* key, double value);
// A number, or null when it is absent or not finite.
Json numberOrNull(std::optional<double> value);

}  // namespace tamberlo::json
