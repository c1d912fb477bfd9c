/*
 * Turns a document's fields into JSON text and back. Null, booleans, integers, finite doubles,
 * strings and maps are stored as plain JSON; arrays, timestamps, bytes and non-finite doubles
 * become a two-element array of a tag and a payload, so every JSON array in a stored text is a
 * tagged value. Reading tries simdjson first and falls back to nlohmann, which means there are two
 * decoders for one format. A change to the tags must be made in encode, decodeTagged and
 * decodeStoredTagged together, or a value would depend on which parser read it.
 */
#include "platform/cloud/embedded_document_codec.hpp"

#include <simdjson.h>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kHex[] = "0123456789abcdef";

std::string toHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes are taken as unsigned so that one of 128 or more still gives indexes from 0 to 15; a
  // byte of 175 becomes "af".
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Accepts only the lower-case digits toHex writes; "AF" is refused.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::invalid_argument("stored bytes are not hex");
}

std::string fromHex(const std::string& hex) {
  // An odd length is refused first, as the loop reads digits in pairs: "af" gives 10 * 16 + 15 =
  // 175.
  if (hex.size() % 2) throw std::invalid_argument("stored bytes are not hex");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]));
  return out;
}

// JSON has no form for NaN or the infinities, and nlohmann would write them as null, so they are
// stored as tagged text. A finite 2.0 is written with its decimal part and so comes back as a
// double, not an integer.
Json encodeDouble(double d) {
  if (std::isfinite(d)) return d;
  return Json::array({"d", std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf")});
}

double decodeDouble(const std::string& text) {
  if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  throw std::invalid_argument("stored double is unreadable");
}

Json encode(const CloudValue& value);

Json encodeMap(const CloudMap& map) {
  auto object = Json::object();
  // The ordered JSON type keeps insertion order, so fields are written in the order the map yields
  // them.
  for (const auto& [key, v] : map) object[key] = encode(v);
  return object;
}

Json encode(const CloudValue& value) {
  using Type = CloudValue::Type;
  switch (value.type()) {
    case Type::Null:
      return nullptr;
    case Type::Boolean:
      return value.asBool();
    case Type::Integer:
      return value.asInt();
    case Type::Double:
      return encodeDouble(value.asDouble());
    case Type::String:
      return value.asString();
    case Type::Timestamp:
      return Json::array({"t", value.asTimestamp().microsecondsSinceEpoch()});
    case Type::Bytes:
      return Json::array({"b", toHex(value.asBytes().bytes)});
    case Type::Map:
      return encodeMap(value.asMap());
    case Type::Array: {
      auto elements = Json::array();
      for (const auto& v : value.asArray()) elements.push_back(encode(v));
      // The list is wrapped even when empty: [1, 2] is stored as ["a",[1,2]]. A list whose own
      // first element is the string "t" therefore cannot be mistaken for a timestamp.
      return Json::array({"a", std::move(elements)});
    }
    case Type::ServerTimestamp:
      // A server-time sentinel has no stored form, so it leaves the switch and throws; the writes
      // must have replaced it by then, at any depth of the document.
      break;
  }
  throw std::logic_error("a server time must be resolved before it is stored");
}

CloudValue decode(const Json& json);

CloudMap decodeMap(const Json& json) {
  CloudMap map;
  for (const auto& [key, v] : json.items()) map.emplace(key, decode(v));
  return map;
}

CloudValue decodeTagged(const Json& json) {
  // The size is checked before json[0] and json[1] are read, because nlohmann does not check the
  // range on a const value.
  if (json.size() != 2 || !json[0].is_string()) throw std::invalid_argument("stored value is unreadable");
  const std::string tag = json[0].get<std::string>();
  const Json& payload = json[1];
  if (tag == "a" && payload.is_array()) {
    CloudArray array;
    for (const auto& element : payload) array.push_back(decode(element));
    return array;
  }
  if (tag == "t" && payload.is_number_integer()) {
    return DateTime::fromMicrosecondsSinceEpoch(payload.get<int64_t>(), true);
  }
  if (tag == "b" && payload.is_string()) return CloudBytes{fromHex(payload.get<std::string>())};
  if (tag == "d" && payload.is_string()) return decodeDouble(payload.get<std::string>());
  // Reached by an unknown tag and also by a known tag with the wrong kind of payload, such as "t"
  // with a string.
  throw std::invalid_argument("stored value is unreadable");
}

CloudValue decode(const Json& json) {
  if (json.is_array()) return decodeTagged(json);
  if (json.is_object()) return decodeMap(json);
  if (json.is_number_float()) return json.get<double>();
  if (json.is_number_integer()) return json.get<int64_t>();
  if (json.is_boolean()) return json.get<bool>();
  if (json.is_string()) return json.get<std::string>();
  return {};
}

// The same decoding straight from simdjson's parse, without building the
// JSON value first: a page of a large collection decodes hundreds of
// documents on the store's one worker.
using StoredElement = simdjson::dom::element;

CloudValue decodeStored(StoredElement value);

CloudMap decodeStoredMap(simdjson::dom::object object) {
  CloudMap map;
  // Stored maps come in key order, so each field goes in at the end; a
  // repeated key keeps its last value, as the JSON reader does.
  for (const auto field : object) map.insert_or_assign(map.end(), std::string(field.key), decodeStored(field.value));
  return map;
}

// Leaves `number` untouched and answers false for anything but an integer, so a timestamp stored
// as 1.5 is refused. simdjson reports UINT64 only for integers above the signed 64-bit range.
bool storedInteger(StoredElement value, int64_t& number) {
  if (value.type() == simdjson::dom::element_type::INT64) {
    number = value.get_int64().value_unsafe();
    return true;
  }
  if (value.type() == simdjson::dom::element_type::UINT64) {
    number = static_cast<int64_t>(value.get_uint64().value_unsafe());
    return true;
  }
  return false;
}

// The counterpart of decodeTagged for simdjson's elements; both must accept and refuse the same
// shapes.
CloudValue decodeStoredTagged(simdjson::dom::array tagged) {
  std::string_view tag;
  if (tagged.size() != 2 || tagged.at(0).get(tag) != simdjson::SUCCESS) {
    throw std::invalid_argument("stored value is unreadable");
  }
  const StoredElement payload = tagged.at(1).value_unsafe();
  std::string_view text;
  // Tried once for all tags: a payload that is not a string just leaves `isText` false, and each
  // branch below checks the kind it needs.
  const bool isText = payload.get(text) == simdjson::SUCCESS;
  int64_t number = 0;
  if (tag == "a" && payload.is_array()) {
    const simdjson::dom::array elements = payload.get_array().value_unsafe();
    CloudArray array;
    array.reserve(elements.size());
    for (const auto element : elements) array.push_back(decodeStored(element));
    return array;
  }
  if (tag == "t" && storedInteger(payload, number)) return DateTime::fromMicrosecondsSinceEpoch(number, true);
  if (tag == "b" && isText) return CloudBytes{fromHex(std::string(text))};
  if (tag == "d" && isText) return decodeDouble(std::string(text));
  throw std::invalid_argument("stored value is unreadable");
}

CloudValue decodeStored(StoredElement value) {
  using Kind = simdjson::dom::element_type;
  int64_t number = 0;
  switch (value.type()) {
    case Kind::ARRAY:
      return decodeStoredTagged(value.get_array().value_unsafe());
    case Kind::OBJECT:
      return decodeStoredMap(value.get_object().value_unsafe());
    case Kind::DOUBLE:
      return value.get_double().value_unsafe();
    case Kind::INT64:
    case Kind::UINT64:
      // The result needs no check, as both case labels are integer types.
      storedInteger(value, number);
      return number;
    case Kind::BOOL:
      return value.get_bool().value_unsafe();
    case Kind::STRING:
      // Copied into a string of its own because the view points into the parser's memory, which
      // the next parse on this thread reuses.
      return std::string(value.get_string().value_unsafe());
    case Kind::NULL_VALUE:
      break;
  }
  return {};
}

// The parsed text lives in the thread's parser until its next parse.
bool parseStoredDocument(const std::string& text, StoredElement& root) {
  // One parser per thread reuses its buffers from document to document without being shared
  // between threads. The element handed back must be fully decoded before this thread parses
  // again.
  thread_local simdjson::dom::parser storedDocumentParser;
  return storedDocumentParser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS;
}

}  // namespace

// A lone field `at`, one second after the epoch, is stored as {"at":["t",1000000]}.
std::string encodeDocument(const CloudMap& data) { return encodeMap(data).dump(); }

CloudMap decodeDocument(const std::string& text) {
  StoredElement root;
  if (parseStoredDocument(text, root)) {
    // Text that parsed but is no object is refused here, without a try of the second parser.
    if (!root.is_object()) throw std::invalid_argument("stored document is unreadable");
    return decodeStoredMap(root.get_object().value_unsafe());
  }
  // What simdjson refuses (numbers beyond 64 bits) nlohmann judges.
  const Json json = Json::parse(text, nullptr, false);
  // With exceptions turned off, malformed text gives a discarded value, which is no object, so
  // this one check covers both bad syntax and a wrong root. An integer such as
  // 18446744073709551616 (2 to the 64th) is read by nlohmann as a double, and the document stays
  // readable.
  if (!json.is_object()) throw std::invalid_argument("stored document is unreadable");
  return decodeMap(json);
}

}  // namespace tamberlo
