/*
 * Checks the text helpers that clean typed values: trimming, the blank test, digit filtering and
 * lower-casing, all on UTF-8 text mixed with Thai.
 */
#include "domain/models/common/record_text.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(RecordText, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"  เป๋าตัง \t\n", "เป๋าตัง"},
      {"\u00a0\u3000สมชาย\u2003\ufeff", "สมชาย"},
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is no white space
      {"\xff ok \xfe", "\xff ok \xfe"},    // broken bytes are kept
  };
  for (const auto& c : cases) EXPECT_EQ(trimWhitespace(c.in), c.out) << c.in;
  EXPECT_TRUE(isBlank(" \u00a0 "));
  EXPECT_FALSE(isBlank(" ก "));
}

TEST(RecordText, DigitsAndLowerCase) {
  // Thai digits are dropped along with the signs and spaces, because only 0 to 9 are kept.
  EXPECT_EQ(keepAsciiDigits("+66 (81) 234-5678 ๑๒"), "66812345678");
  // Bytes outside ASCII must stay untouched, or the Thai letters would break.
  EXPECT_EQ(asciiLowerCase("LINE Pay เป๋า"), "line pay เป๋า");
}

}  // namespace
}  // namespace tamberlo
