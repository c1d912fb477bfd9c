/*
 * Parses JSON with simdjson and copies the result into nlohmann's ordered values, turning to
 * nlohmann's own parser when simdjson refuses the text. The text readers share one parser per
 * thread, so they build their result before returning, while the parsed document is still valid.
 * Conversion is recursive: convert passes objects and arrays to their helpers, which call it again
 * for each child.
 */
#include "platform/codec/fast_json_read.hpp"

#include <simdjson.h>

#include <algorithm>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using simdjson::dom::element;
using simdjson::dom::element_type;

Json convert(element value);

Json convertObject(simdjson::dom::object object) {
  Json out = Json::object();
  // Works on the underlying container, so that space can be reserved and a new member appended
  // without operator[] searching for its key again.
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(object.size());
  for (const auto field : object) {
    const std::string_view key = field.key;
    // ordered_json keeps its members in a vector, so this search is linear and the cost grows with
    // the square of the member count.
    if (auto it = out.find(key); it != out.end()) {
      *it = convert(field.value);  // as nlohmann: the last value, in the first place
    } else {
      members.emplace_back(std::string(key), convert(field.value));
    }
  }
  return out;
}

Json convertArray(simdjson::dom::array array) {
  Json out = Json::array();
  auto& elements = out.get_ref<Json::array_t&>();
  elements.reserve(array.size());
  for (const auto item : array) elements.push_back(convert(item));
  return out;
}

Json convert(element value) {
  switch (value.type()) {
    case element_type::OBJECT:
      // value_unsafe skips the error check. The switch has just established the type, so the
      // matching getter cannot fail.
      return convertObject(value.get_object().value_unsafe());
    case element_type::ARRAY:
      return convertArray(value.get_array().value_unsafe());
    case element_type::STRING:
      return Json(std::string(value.get_string().value_unsafe()));
    case element_type::INT64: {
      // nlohmann keeps a number without a sign as unsigned.
      const int64_t number = value.get_int64().value_unsafe();
      // So 5 is stored as unsigned and -5 as signed.
      return number >= 0 ? Json(static_cast<uint64_t>(number)) : Json(number);
    }
    case element_type::UINT64:
      return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return Json(value.get_double().value_unsafe());
    case element_type::BOOL:
      return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return Json(nullptr);
}

}  // namespace

Json jsonOfElement(element value) { return convert(value); }

namespace {

// The document lives in the thread's parser until its next parse.
bool parseJsonFast(std::string_view text, element& root) {
  // One parser per thread needs no lock and keeps its buffers for the next call. An element from
  // an earlier parse on this thread must not be used after this one.
  thread_local simdjson::dom::parser parser;
  // simdjson may read beyond the end of its input, so this overload by default copies the text
  // into a padded buffer; the caller's view needs no spare room.
  return parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS;
}

bool isNamedJsonMember(std::string_view key, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

Json namedJsonMembers(const Json& value, std::initializer_list<std::string_view> names) {
  // A discarded value is passed on, so the caller can tell text that is not JSON from JSON of
  // another type, which gives null.
  if (value.is_discarded() || !value.is_object()) return value.is_discarded() ? value : Json(nullptr);
  Json out = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (isNamedJsonMember(it.key(), names)) out[it.key()] = *it;
  }
  return out;
}

}  // namespace

bool acceptJsonFast(std::string_view text) {
  element root;
  return parseJsonFast(text, root) || Json::accept(text);
}

Json readJsonMembersFast(std::string_view text, std::initializer_list<std::string_view> names) {
  element root;
  if (!parseJsonFast(text, root)) return namedJsonMembers(Json::parse(text, nullptr, false), names);
  if (!root.is_object()) return Json(nullptr);
  // Held by value: iterating the result's own object would outlive it.
  const simdjson::dom::object object = root.get_object().value_unsafe();
  Json out = Json::object();
  for (const auto field : object) {
    // Assigning by key lets a repeated member overwrite the earlier one: {"a":1,"b":2,"a":3} read
    // for "a" gives {"a":3}. Values of other members are never converted.
    if (isNamedJsonMember(field.key, names)) out[std::string(field.key)] = convert(field.value);
  }
  return out;
}

Json readJsonFast(std::string_view text) {
  element root;
  if (parseJsonFast(text, root)) return convert(root);
  // What simdjson refuses but nlohmann may take (numbers beyond 64 bits,
  // "-0") or refuses too: nlohmann's answer stands.
  return Json::parse(text, nullptr, false);
}

}  // namespace tamberlo
