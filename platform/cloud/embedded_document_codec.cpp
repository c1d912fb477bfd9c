#include "platform/cloud/embedded_document_codec.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/codec/fast_json_read.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kHex[] = "0123456789abcdef";

std::string toHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::invalid_argument("stored bytes are not hex");
}

std::string fromHex(const std::string& hex) {
  if (hex.size() % 2) throw std::invalid_argument("stored bytes are not hex");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]));
  return out;
}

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
      return Json::array({"a", std::move(elements)});
    }
    case Type::ServerTimestamp:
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

}  // namespace

std::string encodeDocument(const CloudMap& data) { return encodeMap(data).dump(); }

CloudMap decodeDocument(const std::string& text) {
  // A page of a large collection decodes hundreds of documents.
  const Json json = readJsonFast(text);
  if (!json.is_object()) throw std::invalid_argument("stored document is unreadable");
  return decodeMap(json);
}

}  // namespace tamberlo
