/*
 * Converts between cloud values and JSON by walking both trees recursively, with the map functions
 * and value functions calling each other for nested content. Going to JSON loses some types:
 * timestamps and bytes become plain strings and the server-time sentinel becomes null, and reading
 * that JSON back yields strings and null, not the original types. Key order is not kept on the way
 * in, since a cloud map sorts its keys.
 */
#include "platform/cloud/cloud_value_json.hpp"

#include <openssl/evp.h>

#include <cmath>
#include <stdexcept>

namespace tamberlo {
namespace {

std::string base64(const std::string& bytes) {
  // Base64 writes four characters for each started group of three bytes: 3 bytes give 4 * (5 / 3)
  // = 4 characters, 4 bytes give 4 * (6 / 3) = 8. EVP_EncodeBlock also writes a closing NUL, which
  // lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

}  // namespace

CloudValue cloudValueFromJson(const nlohmann::ordered_json& json) {
  using T = nlohmann::ordered_json::value_t;
  switch (json.type()) {
    case T::null:
    case T::discarded:
      return {};
    case T::boolean:
      return json.get<bool>();
    case T::number_integer:
      return json.get<int64_t>();
    // The parser stores non-negative integers as unsigned, so a plain 5 arrives here. The
    // CloudValue constructor checks the range and makes it an ordinary Integer.
    case T::number_unsigned:
      return json.get<uint64_t>();
    case T::number_float:
      return json.get<double>();
    case T::string:
      return json.get<std::string>();
    case T::binary: {
      const auto& bin = json.get_binary();
      // Only the bytes are taken; a binary subtype is dropped.
      return CloudBytes{std::string(bin.begin(), bin.end())};
    }
    case T::array: {
      CloudArray array;
      array.reserve(json.size());
      for (const auto& element : json) array.push_back(cloudValueFromJson(element));
      return array;
    }
    case T::object:
      return cloudMapFromJson(json);
  }
  return {};
}

CloudMap cloudMapFromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw std::invalid_argument("a cloud map needs a JSON object");
  CloudMap map;
  for (const auto& [key, value] : json.items()) map.emplace(key, cloudValueFromJson(value));
  return map;
}

nlohmann::ordered_json cloudValueToJson(const CloudValue& value) {
  using Type = CloudValue::Type;
  switch (value.type()) {
    case Type::Null:
    case Type::ServerTimestamp:
      return nullptr;
    case Type::Boolean:
      return value.asBool();
    case Type::Integer:
      return value.asInt();
    case Type::Double:
      // NaN and infinities are turned into null here, so they do not come back as doubles.
      return std::isfinite(value.asDouble()) ? nlohmann::ordered_json(value.asDouble()) : nullptr;
    case Type::String:
      return value.asString();
    case Type::Timestamp:
      return value.asTimestamp().toIso8601String();
    case Type::Bytes:
      return base64(value.asBytes().bytes);
    case Type::Map:
      return cloudMapToJson(value.asMap());
    case Type::Array: {
      auto array = nlohmann::ordered_json::array();
      // Reserving needs the underlying array type, as the JSON class has no reserve of its own.
      array.get_ref<nlohmann::ordered_json::array_t&>().reserve(value.asArray().size());
      for (const auto& element : value.asArray()) array.push_back(cloudValueToJson(element));
      return array;
    }
  }
  return nullptr;
}

// The map's keys are unique, so each goes at the end, without the search
// through every key before it that an ordered JSON object's [] makes.
nlohmann::ordered_json cloudMapToJson(const CloudMap& map) {
  auto object = nlohmann::ordered_json::object();
  auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
  members.reserve(map.size());
  for (const auto& [key, value] : map) members.emplace_back(key, cloudValueToJson(value));
  return object;
}

}  // namespace tamberlo
