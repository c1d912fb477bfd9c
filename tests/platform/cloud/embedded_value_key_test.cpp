/*
 * Checks that valueOrderKey turns values into byte strings whose plain comparison gives the same
 * order as compareCloudValues. keyedValues() supplies the awkward values, and the first test
 * compares them pair by pair under both orderings. The second test checks that a key begins with
 * the byte of its value's kind, which keeps values of one kind together.
 */
#include "platform/cloud/embedded_value_key.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/cloud/embedded_value_order.hpp"

namespace tamberlo {
namespace {

// A compare function promises a sign and no particular size, so both results are reduced to -1, 0
// or 1 before they are compared.
int sign(int c) { return (c > 0) - (c < 0); }

// Every value a document may hold, with the neighbours where an encoding
// goes wrong: integers past a double's precision, the ends of int64_t,
// -0.0, NaN, texts that are prefixes of others or hold a 0 byte, arrays and
// maps that end sooner.
std::vector<CloudValue> keyedValues() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  // 9007199254740993 is 2^53 + 1, which no double can hold: a key made by way of a double would
  // equal that of 9007199254740992. Strings with a 0 byte are given a length, since a plain
  // literal would end at that byte.
  return {
      CloudValue(),
      false,
      true,
      nan,
      -inf,
      min,
      -9223372036854775808.0,
      min + 1,
      -1.5,
      -1,
      -0.0,
      0,
      0.0,
      std::numeric_limits<double>::denorm_min(),
      0.5,
      1,
      1.0,
      int64_t{9007199254740992},
      9007199254740992.0,
      int64_t{9007199254740993},
      9007199254740994.0,
      max - 1,
      max,
      9223372036854775808.0,
      1e300,
      inf,
      DateTime::fromMicrosecondsSinceEpoch(-5, true),
      DateTime::fromMicrosecondsSinceEpoch(0, true),
      DateTime::fromMicrosecondsSinceEpoch(1772680500123456, true),
      CloudValue::serverTimestamp(),
      "",
      std::string("\0", 1),
      std::string("\0\x01", 2),
      "\x01",
      "2026-03-01T10:00:00",
      "2026-03-01T10:00:00Z",
      "2026-03-02",
      "Banana",
      "apple",
      "กล้วย",
      CloudBytes{""},
      CloudBytes{std::string("\0", 1)},
      CloudBytes{"\xff"},
      CloudArray{},
      CloudArray{CloudValue()},
      CloudArray{1},
      CloudArray{1, 2},
      CloudArray{1.5},
      CloudArray{"a"},
      CloudArray{"a", 1},
      CloudArray{"ab"},
      CloudArray{CloudArray{1}, 0},
      CloudMap{},
      CloudMap{{"a", 1}},
      CloudMap{{"a", 1}, {"b", 1}},
      CloudMap{{"a", 2}},
      CloudMap{{"ab", 0}},
      CloudMap{{"b", CloudValue()}},
  };
}

TEST(EmbeddedValueKey, BytesSortAsQueriesCompareValues) {
  const auto values = keyedValues();
  // The full square takes each pair both ways round and each value against itself, so a key that
  // is unequal to its own repeat fails too.
  for (size_t i = 0; i < values.size(); ++i) {
    for (size_t j = 0; j < values.size(); ++j) {
      const int expected = sign(compareCloudValues(values[i], values[j]));
      const int actual = sign(valueOrderKey(values[i]).compare(valueOrderKey(values[j])));
      EXPECT_EQ(actual, expected) << "values " << i << " and " << j;
    }
  }
}

TEST(EmbeddedValueKey, EachKindIsOneRangeOfKeys) {
  for (const auto& value : keyedValues()) {
    EXPECT_EQ(valueOrderKey(value).front(), valueKindByte(value));
  }
  // Integers and doubles share one kind, so 3 and 2.5 sort by value and not by type.
  EXPECT_EQ(valueKindByte(3), valueKindByte(2.5));
  EXPECT_LT(valueKindByte(true), valueKindByte(3));
  EXPECT_LT(valueKindByte(3), valueKindByte("3"));
}

}  // namespace
}  // namespace tamberlo
