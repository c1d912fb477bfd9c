#include "platform/cloud/embedded_value_key.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tamberlo {
namespace {

// In compareCloudValues' order of kinds; 0 ends an array or a map.
enum KeyKind : char {
  kKeyEnd = 0,
  kKeyNull = 1,
  kKeyBoolean,
  kKeyNumber,
  kKeyTimestamp,
  kKeyString,
  kKeyBytes,
  kKeyArray,
  kKeyMap,
};
// Before each field of a map: a map that ends sooner sorts first.
constexpr char kKeyMapField = 1;

constexpr uint64_t kSignBit = uint64_t{1} << 63;

void appendBigEndian(std::string& key, uint64_t bits) {
  for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((bits >> shift) & 0xff);
}

void appendSigned(std::string& key, int64_t value) { appendBigEndian(key, static_cast<uint64_t>(value) ^ kSignBit); }

// NaN first, then by value; -0.0 is 0.
void appendDouble(std::string& key, double d) {
  if (std::isnan(d)) return appendBigEndian(key, 0);
  if (d == 0) d = 0.0;
  const auto bits = std::bit_cast<uint64_t>(d);
  appendBigEndian(key, (bits & kSignBit) ? ~bits : bits | kSignBit);
}

// An integer goes as its nearest double, then how far it lies from it
// (a double lies 0 from itself). Rounding keeps order, and an integer lies
// closer to its double than any other double does, so the pair orders
// integers and doubles exactly by value.
void appendInteger(std::string& key, int64_t value) {
  const auto nearest = static_cast<double>(value);
  appendDouble(key, nearest);
  constexpr int64_t kHalfOfTwoTo63 = int64_t{1} << 62;
  // 2^63 itself is past int64_t: step down to it in two halves.
  const int64_t offset = nearest >= 9223372036854775808.0 ? (value - kHalfOfTwoTo63) - kHalfOfTwoTo63
                                                          : value - static_cast<int64_t>(nearest);
  appendSigned(key, offset);
}

// Bytes, with 0 doubled as 0 0xff and ended by 0 0: an end sorts before
// any further byte, so a prefix sorts first, even inside an array.
void appendText(std::string& key, const std::string& text) {
  for (char c : text) {
    key += c;
    if (c == 0) key += static_cast<char>(0xff);
  }
  key += static_cast<char>(kKeyEnd);
  key += static_cast<char>(kKeyEnd);
}

void append(std::string& key, const CloudValue& value) {
  using Type = CloudValue::Type;
  key += valueKindByte(value);
  switch (value.type()) {
    case Type::Null:
      return;
    case Type::Boolean:
      key += static_cast<char>(value.asBool() ? 1 : 0);
      return;
    case Type::Integer:
      return appendInteger(key, value.asInt());
    case Type::Double:
      appendDouble(key, value.asDouble());
      return appendSigned(key, 0);
    case Type::Timestamp:
      return appendSigned(key, value.asTimestamp().microsecondsSinceEpoch());
    // Unresolved, it sorts after every stored time.
    case Type::ServerTimestamp:
      key.append(9, static_cast<char>(0xff));
      return;
    case Type::String:
      return appendText(key, value.asString());
    case Type::Bytes:
      return appendText(key, value.asBytes().bytes);
    case Type::Array:
      for (const auto& element : value.asArray()) append(key, element);
      key += static_cast<char>(kKeyEnd);
      return;
    case Type::Map:
      for (const auto& [name, field] : value.asMap()) {
        key += kKeyMapField;
        appendText(key, name);
        append(key, field);
      }
      key += static_cast<char>(kKeyEnd);
      return;
  }
}

}  // namespace

char valueKindByte(const CloudValue& value) {
  using Type = CloudValue::Type;
  switch (value.type()) {
    case Type::Null:
      return kKeyNull;
    case Type::Boolean:
      return kKeyBoolean;
    case Type::Integer:
    case Type::Double:
      return kKeyNumber;
    case Type::Timestamp:
    case Type::ServerTimestamp:
      return kKeyTimestamp;
    case Type::String:
      return kKeyString;
    case Type::Bytes:
      return kKeyBytes;
    case Type::Array:
      return kKeyArray;
    case Type::Map:
      return kKeyMap;
  }
  return kKeyNull;
}

std::string valueOrderKey(const CloudValue& value) {
  std::string key;
  append(key, value);
  return key;
}

}  // namespace tamberlo
