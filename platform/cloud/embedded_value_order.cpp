/*
 * Orders two cloud values by kind first, and only values of one kind reach the comparer for that
 * kind. Arrays and maps call compareCloudValues again for their contents, so nested values follow
 * the same rules at each depth. The result is -1, 0 or 1.
 */
#include "platform/cloud/embedded_value_order.hpp"

#include <cmath>

namespace tamberlo {
namespace {

// The enumerators stand in sort order: compareCloudValues compares their numeric values, so moving
// one changes how queries sort.
enum class Kind { Null, Boolean, Number, Timestamp, String, Bytes, Array, Map };

Kind kindOf(const CloudValue& v) {
  using Type = CloudValue::Type;
  switch (v.type()) {
    case Type::Null:
      return Kind::Null;
    case Type::Boolean:
      return Kind::Boolean;
    case Type::Integer:
    case Type::Double:
      return Kind::Number;
    // An unresolved server time sorts as the time it will become.
    case Type::Timestamp:
    case Type::ServerTimestamp:
      return Kind::Timestamp;
    case Type::String:
      return Kind::String;
    case Type::Bytes:
      return Kind::Bytes;
    case Type::Array:
      return Kind::Array;
    case Type::Map:
      return Kind::Map;
  }
  return Kind::Null;
}

template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer against a double, exactly (no rounding of large integers).
int compareIntDouble(int64_t a, double b) {
  if (std::isnan(b)) return 1;
  // This bound is 2^63, one past the largest int64_t, while -2^63 itself fits, hence >= here and a
  // strict < below. Together with the NaN test they keep the cast to int64_t in range, infinities
  // included.
  if (b >= 9223372036854775808.0) return -1;
  if (b < -9223372036854775808.0) return 1;
  // Compares with the floor, then lets a fraction break the tie. For 3 against 3.5 the floor is 3,
  // and 3 < 3.5 gives -1; for -3 against -3.5 the floor is -4, so the integer is larger and the
  // result is 1.
  const double whole = std::floor(b);
  const auto w = static_cast<int64_t>(whole);
  if (a != w) return threeWay(a, w);
  return whole < b ? -1 : 0;
}

int compareNumbers(const CloudValue& a, const CloudValue& b) {
  using Type = CloudValue::Type;
  if (a.type() == Type::Integer && b.type() == Type::Integer) return threeWay(a.asInt(), b.asInt());
  if (a.type() == Type::Integer) return compareIntDouble(a.asInt(), b.asDouble());
  if (b.type() == Type::Integer) return -compareIntDouble(b.asInt(), a.asDouble());
  const double x = a.asDouble(), y = b.asDouble();
  // NaN equals NaN and comes before other numbers. It needs its own case because < is false both
  // ways for NaN, so threeWay would call it equal to everything.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
  return threeWay(x, y);
}

int compareTimestamps(const CloudValue& a, const CloudValue& b) {
  const bool pendingA = a.type() == CloudValue::Type::ServerTimestamp;
  const bool pendingB = b.type() == CloudValue::Type::ServerTimestamp;
  // A pending time comes after a stored one, and two pending times are equal. This must come
  // before asTimestamp, which is called only when both are stored.
  if (pendingA || pendingB) return threeWay(pendingA, pendingB);
  return threeWay(a.asTimestamp().microsecondsSinceEpoch(), b.asTimestamp().microsecondsSinceEpoch());
}

int compareArrays(const CloudArray& a, const CloudArray& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (int c = compareCloudValues(a[i], b[i])) return c;
  }
  return threeWay(a.size(), b.size());
}

// Walks both maps in step, comparing the field name and then its value at each position. If one
// map runs out first, the smaller one sorts first: {a: 1} comes before {a: 1, b: 0}.
int compareMaps(const CloudMap& a, const CloudMap& b) {
  auto x = a.begin();
  auto y = b.begin();
  for (; x != a.end() && y != b.end(); ++x, ++y) {
    // compare may return any nonzero int, so it is reduced to -1 or 1.
    if (int c = x->first.compare(y->first)) return c < 0 ? -1 : 1;
    if (int c = compareCloudValues(x->second, y->second)) return c;
  }
  return threeWay(a.size(), b.size());
}

}  // namespace

int compareCloudValues(const CloudValue& a, const CloudValue& b) {
  const Kind ka = kindOf(a), kb = kindOf(b);
  if (ka != kb) return threeWay(static_cast<int>(ka), static_cast<int>(kb));
  switch (ka) {
    case Kind::Null:
      return 0;
    case Kind::Boolean:
      return threeWay(a.asBool(), b.asBool());
    case Kind::Number:
      return compareNumbers(a, b);
    case Kind::Timestamp:
      return compareTimestamps(a, b);
    // std::string compares as unsigned bytes, which is UTF-8 byte order.
    case Kind::String:
      return threeWay(a.asString(), b.asString());
    case Kind::Bytes:
      return threeWay(a.asBytes().bytes, b.asBytes().bytes);
    case Kind::Array:
      return compareArrays(a.asArray(), b.asArray());
    case Kind::Map:
      return compareMaps(a.asMap(), b.asMap());
  }
  return 0;
}

bool sameOrderKind(const CloudValue& a, const CloudValue& b) { return kindOf(a) == kindOf(b); }

}  // namespace tamberlo
