/*
 * Reads typed values out of JSON records under several degrees of strictness. Keyed readers go
 * through find, which treats a missing key and a null alike; the opt, read and require forms then
 * return empty, a fallback or an exception. A value of the wrong type normally throws
 * JsonTypeError, while the tolerant and lenient readers give an empty result for some or all bad
 * values. Conversions to integers share wholeInt64, so the range rule is the same for each of
 * them.
 */
#include "domain/models/common/json_read.hpp"

#include <cstdlib>
#include <limits>

namespace tamberlo::json {
namespace {

[[noreturn]] void wrongType(std::string_view key, const char* expected, const Json& got) {
  // A text under "price" read as a number reports: type 'string' is not a subtype of type 'num?'
  // (key "price").
  throw JsonTypeError("type '" + std::string(got.type_name()) + "' is not a subtype of type '" + expected +
                      "' (key \"" + std::string(key) + "\")");
}
[[noreturn]] void missing(std::string_view key) {
  throw JsonTypeError("required key \"" + std::string(key) + "\" is missing");
}

[[noreturn]] void outOfRange(std::string_view key, const Json& got) {
  throw JsonTypeError("number " + got.dump() + " does not fit type 'int' (key \"" + std::string(key) + "\")");
}

// readArray returns a reference, so its empty result must outlive the call; a local value would
// leave the caller with a dangling reference.
const Json& emptyArray() {
  static const Json value = Json::array();
  return value;
}
const Json& emptyObject() {
  static const Json value = Json::object();
  return value;
}

}  // namespace

std::optional<int64_t> wholeInt64(double d) {
  // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  const double whole = std::trunc(d);
  // -2^63 is exact as a double; 2^63 is the first value above the range.
  constexpr double kLimit = 9223372036854775808.0;
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. The
  // cast below would be undefined for NaN or a value out of range.
  if (!(whole >= -kLimit && whole < kLimit)) return std::nullopt;
  return static_cast<int64_t>(whole);
}
std::optional<int64_t> wholeInt64(uint64_t u) {
  if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return static_cast<int64_t>(u);
}
std::optional<int64_t> wholeInt64(const Json& number) {
  // Must come first: the library's is_number_integer is also true for unsigned numbers, and taking
  // 2^63 as int64_t would not keep its value.
  if (number.is_number_unsigned()) return wholeInt64(number.get<uint64_t>());
  // Integers skip the double route, which cannot hold every whole number above 2^53;
  // 9007199254740993 would become 9007199254740992.
  if (number.is_number_integer()) return number.get<int64_t>();
  return wholeInt64(number.get<double>());
}

const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) throw JsonTypeError("record is not a JSON object");
  auto it = object.find(key);
  // The pointer returned below points into the given record, so it is valid only while that record
  // lives unchanged.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> optString(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "String?", *v);
  return v->get<std::string>();
}
std::string readString(const Json& o, std::string_view key, std::string fallback) {
  auto v = optString(o, key);
  // The fallback stands in for a missing or null value only; a stored empty text is returned as it
  // is.
  return v ? *v : std::move(fallback);
}
std::string requireString(const Json& o, std::string_view key) {
  auto v = optString(o, key);
  if (!v) missing(key);
  return *v;
}

std::optional<double> optDouble(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "num?", *v);
  return v->get<double>();
}
double readDouble(const Json& o, std::string_view key, double fallback) { return optDouble(o, key).value_or(fallback); }
double requireDouble(const Json& o, std::string_view key) {
  auto v = optDouble(o, key);
  if (!v) missing(key);
  return *v;
}

std::optional<int64_t> optInt(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "num?", *v);
  auto whole = wholeInt64(*v);
  // A number too large for int64_t, such as 18446744073709551615, fails the record instead of
  // being clamped or treated as missing.
  if (!whole) outOfRange(key, *v);
  return whole;
}
int64_t readInt(const Json& o, std::string_view key, int64_t fallback) { return optInt(o, key).value_or(fallback); }
int64_t requireInt(const Json& o, std::string_view key) {
  auto v = optInt(o, key);
  if (!v) missing(key);
  return *v;
}

std::optional<bool> optBool(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "bool?", *v);
  return v->get<bool>();
}
bool readBool(const Json& o, std::string_view key, bool fallback) { return optBool(o, key).value_or(fallback); }

// The result refers to the record's own array or to the shared empty one, so callers can loop over
// it without a null check.
const Json& readArray(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return emptyArray();
  if (!v->is_array()) wrongType(key, "List<dynamic>?", *v);
  return *v;
}
const Json& requireArray(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) missing(key);
  if (!v->is_array()) wrongType(key, "List<dynamic>", *v);
  return *v;
}
std::vector<std::string> readTextElements(const Json& o, std::string_view key) {
  std::vector<std::string> out;
  for (const auto& e : readArray(o, key)) {
    // Skips what is not text: ["a", 5, null] gives just "a". readStringList throws on the same
    // list.
    if (e.is_string()) out.push_back(e.get<std::string>());
  }
  return out;
}
std::vector<std::string> readStringList(const Json& o, std::string_view key) {
  std::vector<std::string> out;
  for (const auto& e : readArray(o, key)) {
    if (!e.is_string()) wrongType(key, "String", e);
    out.push_back(e.get<std::string>());
  }
  return out;
}
const Json& readObject(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return emptyObject();
  if (!v->is_object()) wrongType(key, "Map<String, dynamic>?", *v);
  return *v;
}

std::map<std::string, double> readDoubleMap(const Json& o, std::string_view key) {
  std::map<std::string, double> out;
  for (const auto& item : readObject(o, key).items()) {
    // A null inside the map throws as well, because only the outer key goes through find.
    if (!item.value().is_number()) wrongType(key, "num", item.value());
    out[item.key()] = item.value().get<double>();
  }
  return out;
}

std::optional<DateTime> optDateStrict(const Json& o, std::string_view key) {
  auto text = optString(o, key);
  if (!text) return std::nullopt;
  auto parsed = DateTime::tryParse(*text);
  // Text that is present but unreadable throws here, so an empty result means the key was missing
  // or null.
  if (!parsed) throw JsonTypeError("Invalid date format " + *text + " (key \"" + std::string(key) + "\")");
  return parsed;
}
DateTime requireDate(const Json& o, std::string_view key) {
  auto v = optDateStrict(o, key);
  if (!v) missing(key);
  return *v;
}
std::optional<DateTime> optDateTolerant(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  // Even a value of the wrong type, such as a number, gives an empty date. optDateTextTolerant
  // forgives only unreadable text and throws on a number.
  if (!v || !v->is_string()) return std::nullopt;
  return DateTime::tryParse(v->get<std::string>());
}

// Only the missing or wrongly typed key is handled here; how unreadable text fails is up to
// DateTime::parse.
DateTime requireDateParsed(const Json& o, std::string_view key) { return DateTime::parse(requireString(o, key)); }
std::optional<DateTime> optDateTextTolerant(const Json& o, std::string_view key) {
  auto text = optString(o, key);
  if (!text) return std::nullopt;
  return DateTime::tryParse(*text);
}

std::optional<double> lenientDouble(const Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    const std::string s = v->get<std::string>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text must be one finite number. Empty text leaves end at the start, "12abc" stops
    // before its end, and "nan" or "1e999" is not finite, so each gives an empty result.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
  }
  return std::nullopt;
}
std::optional<int64_t> lenientInt(const Json* v) {
  // Numbers go straight to wholeInt64 to keep large integers exact; only text passes through a
  // double, so "12.7" gives 12.
  if (v && v->is_number()) return wholeInt64(*v);
  auto d = lenientDouble(v);
  if (!d) return std::nullopt;
  return wholeInt64(*d);
}
std::optional<std::string> lenientString(const Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // The JSON form serves as the text: 12 gives "12" and true gives "true". Lists and maps give an
  // empty result, which lets a caller choose its own form.
  if (v->is_number() || v->is_boolean()) return v->dump();
  return std::nullopt;
}

}  // namespace tamberlo::json
