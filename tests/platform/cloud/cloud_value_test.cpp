/*
 * Checks the typed value that cloud documents are made of: which type each constructor argument
 * gives, how strict the accessors are, and what counts as equal. Integers and doubles are separate
 * types throughout, and asNumber is the accessor that takes either.
 */
#include "platform/cloud/cloud_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamberlo {
namespace {

using Type = CloudValue::Type;

TEST(CloudValue, EachConstructorGivesItsOwnType) {
  struct Case {
    CloudValue value;
    Type type;
  };
  const Case cases[] = {
      {CloudValue(), Type::Null},
      {nullptr, Type::Null},
      {true, Type::Boolean},
      {3, Type::Integer},
      {int64_t{-7}, Type::Integer},
      {3.0, Type::Double},
      // A text literal must not turn into a boolean.
      {"ข้อความ", Type::String},
      {std::string("x"), Type::String},
      {DateTime::utc(2026, 3, 5), Type::Timestamp},
      {CloudBytes{"\x01\x02"}, Type::Bytes},
      {CloudMap{{"a", 1}}, Type::Map},
      {CloudArray{1, "b"}, Type::Array},
      {CloudValue::serverTimestamp(), Type::ServerTimestamp},
  };
  // The type name in the message tells which row failed, since the loop reports the same line for
  // them all.
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.type(), c.type) << cloudTypeName(c.type);
  }
}

TEST(CloudValue, IntegerAndDoubleStayApart) {
  EXPECT_FALSE(CloudValue(3) == CloudValue(3.0));
  EXPECT_EQ(CloudValue(3).asInt(), 3);
  // The typed accessors do not convert, not even where the number would fit exactly.
  EXPECT_THROW(CloudValue(3).asDouble(), std::invalid_argument);
  EXPECT_THROW(CloudValue(3.0).asInt(), std::invalid_argument);
  EXPECT_EQ(CloudValue(3).asNumber(), 3.0);
  EXPECT_EQ(CloudValue(2.5).asNumber(), 2.5);
}

TEST(CloudValue, EqualityIsDeepAndTyped) {
  const CloudMap a{{"lines", CloudArray{CloudMap{{"qty", 2}}}}, {"total", 10.5}};
  CloudMap b = a;
  EXPECT_TRUE(CloudValue(a) == CloudValue(b));
  // Changes nothing but the number's type, 2 to 2.0, inside a map in an array in a map, so
  // equality has to compare types at depth.
  b["lines"] = CloudArray{CloudMap{{"qty", 2.0}}};
  EXPECT_FALSE(CloudValue(a) == CloudValue(b));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Plain floating-point comparison says NaN differs from itself. Here it counts as equal, so a
  // value holding NaN still equals its own copy.
  EXPECT_TRUE(CloudValue(nan) == CloudValue(nan));
  EXPECT_FALSE(CloudValue("1") == CloudValue(1));
}

TEST(CloudValue, TimestampsAreUtcInstants) {
  const DateTime local = DateTime::local(2026, 3, 5, 10, 0);
  const CloudValue v(local);
  // A local time goes in and a UTC one comes out, with the moment unchanged.
  EXPECT_TRUE(v.asTimestamp().isUtc());
  EXPECT_TRUE(v.asTimestamp().isAtSameMomentAs(local));
}

TEST(CloudValue, RefusesUnsignedBeyondSignedRange) {
  // Must throw rather than wrap round to -1; an unsigned value within the signed range, such as
  // 42, is accepted.
  EXPECT_THROW(CloudValue{std::numeric_limits<uint64_t>::max()}, std::invalid_argument);
  EXPECT_EQ(CloudValue(uint64_t{42}).asInt(), 42);
}

}  // namespace
}  // namespace tamberlo
