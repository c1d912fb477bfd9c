/*
 * Holds one typed field value in a variant whose index doubles as its type. Accessors compare that
 * type first and throw a message naming both the actual and the wanted type, so no conversion
 * happens silently. Maps and arrays sit behind shared pointers to const content, which makes
 * copying a value cheap and lets copies share it unchanged.
 */
#include "platform/cloud/cloud_value.hpp"

#include <cmath>
#include <stdexcept>

namespace tamberlo {

CloudValue::CloudValue(CloudMap v) : value_(std::make_shared<const CloudMap>(std::move(v))) {}
CloudValue::CloudValue(CloudArray v) : value_(std::make_shared<const CloudArray>(std::move(v))) {}

CloudValue CloudValue::serverTimestamp() {
  // The sentinel has no public constructor; it carries no time, only the tag.
  CloudValue v;
  v.value_ = ServerTimestampTag{};
  return v;
}

void CloudValue::throwOutOfRange() { throw std::invalid_argument("integer does not fit a cloud value"); }

void CloudValue::throwWrongType(Type wanted) const {
  throw std::invalid_argument("cloud value is " + std::string(cloudTypeName(type())) + ", not " +
                              std::string(cloudTypeName(wanted)));
}

bool CloudValue::asBool() const {
  if (type() != Type::Boolean) throwWrongType(Type::Boolean);
  return std::get<bool>(value_);
}

int64_t CloudValue::asInt() const {
  if (type() != Type::Integer) throwWrongType(Type::Integer);
  return std::get<int64_t>(value_);
}

double CloudValue::asDouble() const {
  if (type() != Type::Double) throwWrongType(Type::Double);
  return std::get<double>(value_);
}

// Only integers are widened here; anything else goes to asDouble(), so a string fails as "not
// double". Integers beyond 2^53 may be rounded.
double CloudValue::asNumber() const {
  if (type() == Type::Integer) return static_cast<double>(std::get<int64_t>(value_));
  return asDouble();
}

const std::string& CloudValue::asString() const {
  if (type() != Type::String) throwWrongType(Type::String);
  return std::get<std::string>(value_);
}

const DateTime& CloudValue::asTimestamp() const {
  if (type() != Type::Timestamp) throwWrongType(Type::Timestamp);
  return std::get<DateTime>(value_);
}

const CloudBytes& CloudValue::asBytes() const {
  if (type() != Type::Bytes) throwWrongType(Type::Bytes);
  return std::get<CloudBytes>(value_);
}

// The reference points into the shared box, so it must not outlive the last value holding that
// box.
const CloudMap& CloudValue::asMap() const {
  if (type() != Type::Map) throwWrongType(Type::Map);
  return *std::get<MapBox>(value_);
}

const CloudArray& CloudValue::asArray() const {
  if (type() != Type::Array) throwWrongType(Type::Array);
  return *std::get<ArrayBox>(value_);
}

// Types are compared first, so integer 3 and double 3.0 differ. Maps and arrays need their own
// cases because comparing the variants would compare the pointers, making two separately built but
// equal maps unequal. Their elements come back through this operator, so the NaN rule holds at any
// depth.
bool CloudValue::operator==(const CloudValue& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Double: {
      const double a = asDouble(), b = other.asDouble();
      return a == b || (std::isnan(a) && std::isnan(b));
    }
    case Type::Map:
      return asMap() == other.asMap();
    case Type::Array:
      return asArray() == other.asArray();
    default:
      return value_ == other.value_;
  }
}

std::string_view cloudTypeName(CloudValue::Type type) {
  switch (type) {
    case CloudValue::Type::Null:
      return "null";
    case CloudValue::Type::Boolean:
      return "boolean";
    case CloudValue::Type::Integer:
      return "integer";
    case CloudValue::Type::Double:
      return "double";
    case CloudValue::Type::String:
      return "string";
    case CloudValue::Type::Timestamp:
      return "timestamp";
    case CloudValue::Type::Bytes:
      return "bytes";
    case CloudValue::Type::Map:
      return "map";
    case CloudValue::Type::Array:
      return "array";
    case CloudValue::Type::ServerTimestamp:
      return "server timestamp";
  }
  return "unknown";
}

}  // namespace tamberlo
