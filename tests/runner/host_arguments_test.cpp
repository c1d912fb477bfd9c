/*
 * Checks that the arguments after the program name reach the application, with a malformed one
 * replaced by an empty string so that the later ones keep their positions.
 */
#include "runner/host_arguments.hpp"

#include <gtest/gtest.h>

namespace tamberlo::runner {
namespace {

TEST(HostArgumentsTest, TheApplicationGetsTheArgumentsAfterTheProgramName) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"none", {"tamberlo"}, {}},
      // The shell has taken the quotes off the first one.
      {"two, one with a blank", {"tamberlo", "ร้าน ป้าแดง", "--x"}, {"ร้าน ป้าแดง", "--x"}},
      {"an invalid one between good ones",
       {"tamberlo", "a",
        "b\xff"
        "c",
        "d"},
       {"a", "", "d"}},
      {"an encoded surrogate", {"tamberlo", "\xed\xa0\x80", "e"}, {"", "e"}},
      {"no program name", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
  }
}

TEST(HostArgumentsTest, OnlyWellFormedUtf8Passes) {
  // These sit on edges of the encoding: \xc2\x80 is U+0080, the first two-byte character, and
  // \xf4\x8f\xbf\xbf is U+10FFFF, the last character.
  for (const char* good : {"", "plain", "ไทย", "\xc2\x80", "\xf4\x8f\xbf\xbf", "\xef\xbf\xbf"}) {
    EXPECT_TRUE(isWellFormedUtf8(good)) << good;
  }
  // In order: a lone continuation byte, four overlong forms, a surrogate, two values above
  // U+10FFFF and two sequences cut short.
  for (const char* bad : {"\x80", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf", "\xed\xbf\xbf",
                          "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xe0\xa4", "\xc3"}) {
    EXPECT_FALSE(isWellFormedUtf8(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

}  // namespace
}  // namespace tamberlo::runner
