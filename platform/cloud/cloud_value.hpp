#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/time/date_time.hpp"

namespace tamberlo {

class CloudValue;
// Fields of a document or of a nested map, by name.
using CloudMap = std::map<std::string, CloudValue, std::less<>>;
using CloudArray = std::vector<CloudValue>;

// Raw bytes, kept apart from text.
struct CloudBytes {
  std::string bytes;
  bool operator==(const CloudBytes&) const = default;
};

// One value of a document field. An integer and a double stay apart: 3 and
// 3.0 are different values. A timestamp is a UTC instant. The server-time
// sentinel is replaced by the time of the commit that writes it.
class CloudValue {
 public:
  enum class Type { Null, Boolean, Integer, Double, String, Timestamp, Bytes, Map, Array, ServerTimestamp };

  CloudValue() = default;
  CloudValue(std::nullptr_t) {}
  CloudValue(bool v) : value_(v) {}
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  CloudValue(I v) : value_(checkedInteger(v)) {}
  template <std::floating_point F>
  CloudValue(F v) : value_(static_cast<double>(v)) {}
  CloudValue(const char* v) : value_(std::string(v)) {}
  CloudValue(std::string v) : value_(std::move(v)) {}
  CloudValue(std::string_view v) : value_(std::string(v)) {}
  CloudValue(DateTime timestamp) : value_(timestamp.toUtc()) {}
  CloudValue(CloudBytes v) : value_(std::move(v)) {}
  CloudValue(CloudMap v);
  CloudValue(CloudArray v);

  // Written as the server's time of the commit.
  static CloudValue serverTimestamp();

  Type type() const { return static_cast<Type>(value_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }

  // Each accessor throws std::invalid_argument for a value of another type.
  bool asBool() const;
  int64_t asInt() const;
  double asDouble() const;
  // An integer or a double, as a double.
  double asNumber() const;
  const std::string& asString() const;
  const DateTime& asTimestamp() const;
  const CloudBytes& asBytes() const;
  const CloudMap& asMap() const;
  const CloudArray& asArray() const;

  // Same type and same content; two NaNs are equal so that an unchanged
  // document compares equal to itself.
  bool operator==(const CloudValue& other) const;

 private:
  struct ServerTimestampTag {
    bool operator==(const ServerTimestampTag&) const = default;
  };
  using MapBox = std::shared_ptr<const CloudMap>;
  using ArrayBox = std::shared_ptr<const CloudArray>;

  template <class I>
  static int64_t checkedInteger(I v) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
      if (v > static_cast<uint64_t>(INT64_MAX)) throwOutOfRange();
    }
    return static_cast<int64_t>(v);
  }
  [[noreturn]] static void throwOutOfRange();
  [[noreturn]] void throwWrongType(Type wanted) const;

  // Order matches Type.
  std::variant<std::monostate, bool, int64_t, double, std::string, DateTime, CloudBytes, MapBox, ArrayBox,
               ServerTimestampTag>
      value_;
};

std::string_view cloudTypeName(CloudValue::Type type);

}  // namespace tamberlo
