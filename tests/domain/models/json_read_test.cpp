/*
 * Fixes the strictness of the shared JSON readers, which differ in what they forgive. A required
 * value throws when its key is absent, the collection readers turn an absent key into an empty
 * result, and the tolerant date reader gives no value for unreadable text. A present value of the
 * wrong kind throws JsonTypeError in each reader tested here.
 */
#include "domain/models/json_read.hpp"

#include <gtest/gtest.h>

#include "platform/time/format_error.hpp"

namespace tamberlo::json {
namespace {

TEST(JsonReadTest, RequireArrayFailsWhenMissingOrNotAList) {
  EXPECT_EQ(requireArray(Json::parse(R"({"a":[1]})"), "a").size(), 1u);
  EXPECT_THROW(requireArray(Json::parse(R"({})"), "a"), JsonTypeError);
  EXPECT_THROW(requireArray(Json::parse(R"({"a":null})"), "a"), JsonTypeError);
  EXPECT_THROW(requireArray(Json::parse(R"({"a":{}})"), "a"), JsonTypeError);
}

TEST(JsonReadTest, TextElementsDropOtherTypes) {
  // Only the elements are filtered: 1, null and {} vanish and the order of "x" and "y" is kept. A
  // value that is not an array is still an error.
  EXPECT_EQ(readTextElements(Json::parse(R"({"a":[1,"x",null,"y",{}]})"), "a"),
            (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(readTextElements(Json::parse(R"({})"), "a").empty());
  EXPECT_THROW(readTextElements(Json::parse(R"({"a":"x"})"), "a"), JsonTypeError);
}

TEST(JsonReadTest, RequiredParsedDateSeparatesTypeFromFormat) {
  EXPECT_EQ(requireDateParsed(Json::parse(R"({"d":"2026-03-05T10:15:00.000Z"})"), "d"),
            DateTime::utc(2026, 3, 5, 10, 15));
  // Text that is no date raises FormatError, while a number or an absent key raises JsonTypeError,
  // so callers can tell the two failures apart.
  EXPECT_THROW(requireDateParsed(Json::parse(R"({"d":"soon"})"), "d"), FormatError);
  EXPECT_THROW(requireDateParsed(Json::parse(R"({"d":5})"), "d"), JsonTypeError);
  EXPECT_THROW(requireDateParsed(Json::parse(R"({})"), "d"), JsonTypeError);
}

TEST(JsonReadTest, TextDateToleratesBadTextButNotOtherTypes) {
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":"soon"})"), "d"), std::nullopt);
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":null})"), "d"), std::nullopt);
  // A date without a zone is read as local midnight, unlike the "Z" text above, which is read as
  // UTC.
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":"2026-03-05"})"), "d"), DateTime::local(2026, 3, 5));
  EXPECT_THROW(optDateTextTolerant(Json::parse(R"({"d":5})"), "d"), JsonTypeError);
}

TEST(JsonReadTest, DoubleMapNeedsNumberValues) {
  auto map = readDoubleMap(Json::parse(R"({"m":{"b":2,"a":1.5}})"), "m");
  // The integer 2 is widened to 2.0, so whole numbers in the JSON are accepted as values.
  EXPECT_EQ(map, (std::map<std::string, double>{{"a", 1.5}, {"b", 2.0}}));
  EXPECT_TRUE(readDoubleMap(Json::parse(R"({})"), "m").empty());
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":{"a":"1"}})"), "m"), JsonTypeError);
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":{"a":null}})"), "m"), JsonTypeError);
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":[1]})"), "m"), JsonTypeError);
}

TEST(JsonReadTest, NullableWritesNumbersInTheirOwnForm) {
  // The optional's type decides the text: a double keeps its ".0" even when whole, and an int64_t
  // has none.
  EXPECT_EQ(nullable(std::optional<double>(100.0)).dump(), "100.0");
  EXPECT_EQ(nullable(std::optional<int64_t>(100)).dump(), "100");
  EXPECT_EQ(nullable(std::optional<std::string>()).dump(), "null");
  EXPECT_EQ(nullable(std::optional<DateTime>(DateTime::utc(2026, 1, 2))).dump(), R"("2026-01-02T00:00:00.000Z")");
}

}  // namespace
}  // namespace tamberlo::json
