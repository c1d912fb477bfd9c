/*
 * Pins how the JSON field readers treat a missing key, a null, a wrong type and a number at the
 * edge of its range. Each test parses a small literal object, hands it to a reader with a key, and
 * checks the value or the exception. A value of the wrong JSON type gives JsonTypeError, while
 * date text that cannot be parsed is reported apart from that, as FormatError or as no value. The
 * integer table sends one input through five readers, so a change to one that breaks their
 * agreement shows up here.
 */
#include "domain/models/common/json_read.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_strict_int.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo::json {
namespace {

TEST(JsonReadTest, RequireArrayFailsWhenMissingOrNotAList) {
  EXPECT_EQ(requireArray(Json::parse(R"({"a":[1]})"), "a").size(), 1u);
  EXPECT_THROW(requireArray(Json::parse(R"({})"), "a"), JsonTypeError);
  // An explicit null is refused just like a missing key; only a real list satisfies the reader.
  EXPECT_THROW(requireArray(Json::parse(R"({"a":null})"), "a"), JsonTypeError);
  EXPECT_THROW(requireArray(Json::parse(R"({"a":{}})"), "a"), JsonTypeError);
}

TEST(JsonReadTest, TextElementsDropOtherTypes) {
  // The filter works on elements, keeping the order of the texts. The list itself is still
  // checked, so a lone text under the key throws instead of reading as one element.
  EXPECT_EQ(readTextElements(Json::parse(R"({"a":[1,"x",null,"y",{}]})"), "a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(readTextElements(Json::parse(R"({})"), "a").empty());
  EXPECT_THROW(readTextElements(Json::parse(R"({"a":"x"})"), "a"), JsonTypeError);
}

TEST(JsonReadTest, RequiredParsedDateSeparatesTypeFromFormat) {
  EXPECT_EQ(requireDateParsed(Json::parse(R"({"d":"2026-03-05T10:15:00.000Z"})"), "d"),
            DateTime::utc(2026, 3, 5, 10, 15));
  // The two exceptions let a caller tell bad content from a bad shape: text that is no date gives
  // FormatError, a number or a missing key gives JsonTypeError.
  EXPECT_THROW(requireDateParsed(Json::parse(R"({"d":"soon"})"), "d"), FormatError);
  EXPECT_THROW(requireDateParsed(Json::parse(R"({"d":5})"), "d"), JsonTypeError);
  EXPECT_THROW(requireDateParsed(Json::parse(R"({})"), "d"), JsonTypeError);
}

TEST(JsonReadTest, TextDateToleratesBadTextButNotOtherTypes) {
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":"soon"})"), "d"), std::nullopt);
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":null})"), "d"), std::nullopt);
  // A date with no time and no zone is read as local midnight, unlike the text ending in Z above,
  // which gives UTC.
  EXPECT_EQ(optDateTextTolerant(Json::parse(R"({"d":"2026-03-05"})"), "d"), DateTime::local(2026, 3, 5));
  EXPECT_THROW(optDateTextTolerant(Json::parse(R"({"d":5})"), "d"), JsonTypeError);
}

TEST(JsonReadTest, DoubleMapNeedsNumberValues) {
  auto map = readDoubleMap(Json::parse(R"({"m":{"b":2,"a":1.5}})"), "m");
  // The std::map orders by key, so b before a in the input makes no difference, and the integer 2
  // is widened to 2.0.
  EXPECT_EQ(map, (std::map<std::string, double>{{"a", 1.5}, {"b", 2.0}}));
  EXPECT_TRUE(readDoubleMap(Json::parse(R"({})"), "m").empty());
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":{"a":"1"}})"), "m"), JsonTypeError);
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":{"a":null}})"), "m"), JsonTypeError);
  EXPECT_THROW(readDoubleMap(Json::parse(R"({"m":[1]})"), "m"), JsonTypeError);
}

// Every integer reader, for numbers around the edges of 64 bits: none means
// the reader refuses (the strict readers throw JsonTypeError, the lenient
// one reads none).
struct IntegerEdgeCase {
  const char* text;
  // Expected from optInt, readInt, requireInt and lenientInt, which cut the fraction toward zero:
  // 12.9 gives 12 and -12.9 gives -12.
  std::optional<int64_t> whole;
  std::optional<int64_t> strictWhole;  // the readers of integers written as integers
};

TEST(JsonReadTest, IntegerReadersRefuseNumbersBeyond64Bits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // The two ends differ by one: 2^63 is just above kMax and is refused, while -2^63 is kMin itself
  // and is accepted. Written as a real, -2^63 is still an exact double, so the truncating readers
  // take it and only the strict one refuses.
  const std::vector<IntegerEdgeCase> cases = {
      {"1e20", std::nullopt, std::nullopt},
      {"-1e20", std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},      // 2^63, read as an unsigned
      {"9.223372036854775808e18", std::nullopt, std::nullopt},  // 2^63 as a real number
      {"18446744073709551615", std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {"9.2e18", 9200000000000000000, std::nullopt},
      {"-9.2e18", -9200000000000000000, std::nullopt},
      {"9223372036854775807", kMax, kMax},
      {"-9223372036854775808", kMin, kMin},
      {"-9.223372036854775808e18", kMin, std::nullopt},
      {"12.9", 12, std::nullopt},
      {"-12.9", -12, std::nullopt},
      {"12", 12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The number is pasted in as raw text so that the parser decides whether it is signed,
    // unsigned or real. Building the Json from a C++ value would fix that choice beforehand.
    const Json o = Json::parse(std::string(R"({"n":)") + c.text + "}");
    if (c.whole) {
      EXPECT_EQ(optInt(o, "n"), c.whole);
      // The fallback 7 is not an expected value in any row, so a reader that fell back by mistake
      // would fail here.
      EXPECT_EQ(readInt(o, "n", 7), *c.whole);
      EXPECT_EQ(requireInt(o, "n"), *c.whole);
    } else {
      EXPECT_THROW(optInt(o, "n"), JsonTypeError);
      // A number out of range is not treated as missing: the fallback must not hide it.
      EXPECT_THROW(readInt(o, "n", 7), JsonTypeError);
      EXPECT_THROW(requireInt(o, "n"), JsonTypeError);
    }
    // One check covers both branches, because the lenient reader returns nullopt where the others
    // throw.
    EXPECT_EQ(lenientInt(find(o, "n")), c.whole);
    if (c.strictWhole) {
      EXPECT_EQ(optStrictInt(o, "n"), c.strictWhole);
    } else {
      EXPECT_THROW(optStrictInt(o, "n"), JsonTypeError);
    }
  }
}

TEST(JsonReadTest, LenientReadersKeepLargeNumbersRight) {
  // Numbers held as text follow the same range and truncation rules as real JSON numbers.
  const Json numberTexts = Json::parse(R"({"big":"1e20","low":"-1e20","part":"12.9"})");
  EXPECT_EQ(lenientInt(find(numberTexts, "big")), std::nullopt);
  EXPECT_EQ(lenientInt(find(numberTexts, "low")), std::nullopt);
  EXPECT_EQ(lenientInt(find(numberTexts, "part")), 12);
  const Json unsignedNumber = Json::parse("18446744073709551615");
  // Going through int64_t would turn this value into -1, so the unsigned form has to be written
  // directly.
  EXPECT_EQ(lenientString(&unsignedNumber), "18446744073709551615");
}

TEST(JsonReadTest, NullableWritesNumbersInTheirOwnForm) {
  // The decimal part keeps a real number recognizable as one when read back, since a strict
  // integer reader refuses 100.0.
  EXPECT_EQ(nullable(std::optional<double>(100.0)).dump(), "100.0");
  EXPECT_EQ(nullable(std::optional<int64_t>(100)).dump(), "100");
  EXPECT_EQ(nullable(std::optional<std::string>()).dump(), "null");
  EXPECT_EQ(nullable(std::optional<DateTime>(DateTime::utc(2026, 1, 2))).dump(), R"("2026-01-02T00:00:00.000Z")");
}

}  // namespace
}  // namespace tamberlo::json
