#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/json_error.hpp"
#include "domain/models/common/optional_text.hpp"
#include "platform/time/date_time.hpp"

// The one place where records read their stored JSON. A key that is missing
// or null gives the default; a present value of the wrong type throws
// JsonTypeError; required keys throw when missing.
namespace tamberlo::json {

using Json = nlohmann::ordered_json;

// The value at key, or nullptr when the key is missing or null.
const Json* find(const Json& object, std::string_view key);

// Strict readers.
std::optional<std::string> optString(const Json& o, std::string_view key);
std::string readString(const Json& o, std::string_view key, std::string fallback = "");
std::string requireString(const Json& o, std::string_view key);

std::optional<double> optDouble(const Json& o, std::string_view key);
double readDouble(const Json& o, std::string_view key, double fallback = 0.0);
double requireDouble(const Json& o, std::string_view key);

// The whole part of a number (12.9 gives 12) when it fits 64 bits; none
// outside that range, where a plain conversion would be undefined or wrap.
std::optional<int64_t> wholeInt64(double d);
std::optional<int64_t> wholeInt64(uint64_t u);
// The same for a JSON value that is a number.
std::optional<int64_t> wholeInt64(const Json& number);

// Integer fields accept any number and drop the fraction; a number outside
// the 64-bit range is a wrong type.
std::optional<int64_t> optInt(const Json& o, std::string_view key);
int64_t readInt(const Json& o, std::string_view key, int64_t fallback = 0);
int64_t requireInt(const Json& o, std::string_view key);

std::optional<bool> optBool(const Json& o, std::string_view key);
bool readBool(const Json& o, std::string_view key, bool fallback = false);

// A list (or an empty one when missing); the list itself must be a list.
const Json& readArray(const Json& o, std::string_view key);
// A list that must be present.
const Json& requireArray(const Json& o, std::string_view key);
std::vector<std::string> readStringList(const Json& o, std::string_view key);
// The text elements of a list; elements of any other type are dropped.
std::vector<std::string> readTextElements(const Json& o, std::string_view key);
// A map (or an empty one when missing).
const Json& readObject(const Json& o, std::string_view key);
// A map whose every value must be a number.
std::map<std::string, double> readDoubleMap(const Json& o, std::string_view key);

// Each element read by `read`; a wrong element type fails the whole list.
template <class F>
auto readList(const Json& o, std::string_view key, F read) {
  using T = std::invoke_result_t<F, const Json&>;
  const Json& elements = readArray(o, key);
  std::vector<T> out;
  out.reserve(elements.size());  // records are kept for long: no spare room
  for (const auto& element : elements) out.push_back(read(element));
  return out;
}

// Dates. Strict: bad text throws JsonTypeError. Tolerant: bad text gives none.
DateTime requireDate(const Json& o, std::string_view key);
std::optional<DateTime> optDateStrict(const Json& o, std::string_view key);
std::optional<DateTime> optDateTolerant(const Json& o, std::string_view key);
// Required date text whose bad text is a FormatError (as DateTime::parse).
DateTime requireDateParsed(const Json& o, std::string_view key);
// Optional date that must be text when present; bad text gives none.
std::optional<DateTime> optDateTextTolerant(const Json& o, std::string_view key);

// Lenient readers, for the fields whose records say they read leniently:
// numbers from numbers or numeric text, text from text, numbers or flags.
// An integer outside the 64-bit range reads as none.
std::optional<double> lenientDouble(const Json* value);
std::optional<int64_t> lenientInt(const Json* value);
std::optional<std::string> lenientString(const Json* value);

// Writers: a double always writes as a double (100.0), an integer as an
// integer; a non-finite double is never written (callers write "missing").
inline Json number(double v) { return Json(v); }
inline bool isWritable(double v) { return std::isfinite(v); }
inline std::string dateText(const DateTime& d) { return d.toIso8601String(); }
// An optional value, or JSON null.
template <class T>
Json nullable(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}
inline Json nullable(const std::optional<DateTime>& v) { return v ? Json(dateText(*v)) : Json(nullptr); }
inline Json nullable(const OptionalText& v) { return v ? Json(*v) : Json(nullptr); }

// Enums travel by exact name with a fixed fallback.
template <class E, size_t N>
E enumFromName(std::string_view name, const std::pair<E, const char*> (&table)[N], E fallback) {
  for (const auto& [value, text] : table) {
    if (name == text) return value;
  }
  return fallback;
}
template <class E, size_t N>
const char* enumName(E value, const std::pair<E, const char*> (&table)[N]) {
  for (const auto& [v, text] : table) {
    if (v == value) return text;
  }
  return "";
}

}  // namespace tamberlo::json
