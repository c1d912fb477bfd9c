/*
 * Checks how wide Windows text becomes UTF-8. WideToUtf8 is tried on single strings,
 * SplitCommandLineArguments on whole command lines whose program name must be dropped. In both,
 * invalid UTF-16 gives an empty string instead of a partly converted one.
 */
#include "runner/windows/command_line.hpp"

#include <gtest/gtest.h>

namespace tamberlo::windows {
namespace {

TEST(WideToUtf8Test, ConvertsValidUtf16UpToTheLimit) {
  // Input past kMaxConvertedUnits is cut, not refused: this string plus "b" converts to the same
  // text as the string alone.
  const std::wstring longest(kMaxConvertedUnits, L'a');
  struct Case {
    const char* name;
    std::wstring input;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", L"", ""},
      {"thai", L"ร้าน", "ร้าน"},
      {"a pair outside the basic plane", L"\U0001F600", "\xF0\x9F\x98\x80"},
      {"exactly the limit", longest, std::string(kMaxConvertedUnits, 'a')},
      {"one unit over the limit", longest + L"b", std::string(kMaxConvertedUnits, 'a')},
      // The limit splits the pair, leaving half of it: nothing is converted.
      {"the limit inside a pair", std::wstring(kMaxConvertedUnits - 1, L'a') + L"\U0001F600", ""},
      {"an unpaired high surrogate", std::wstring(L"a") + wchar_t(0xD800) + L"b", ""},
      {"an unpaired low surrogate", std::wstring(1, wchar_t(0xDC00)), ""},
      {"a pair in the wrong order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideToUtf8(c.input.c_str()), c.expected);
  }
  EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(CommandLineArgumentsTest, TheApplicationGetsTheArgumentsAfterTheProgramName) {
  struct Case {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> expected;
  };
  // An unpaired surrogate empties only the argument that holds it: "b", the surrogate and "c" make
  // up one argument, so "d" stays third.
  const Case cases[] = {
      {"none", L"tamberlo.exe", {}},
      {"a quoted program path", L"\"C:\\Program Files\\tamberlo\\tamberlo.exe\"", {}},
      {"two, the first quoted for its blank", L"tamberlo.exe \"ร้าน ป้าแดง\" --x", {"ร้าน ป้าแดง", "--x"}},
      {"an unpaired surrogate between good ones",
       std::wstring(L"tamberlo.exe a b") + wchar_t(0xD800) + L"c d",
       {"a", "", "d"}},
      {"escaped quotes", L"tamberlo.exe \"say \\\"hi\\\"\"", {"say \"hi\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommandLineArguments(c.commandLine.c_str()), c.expected);
  }
}

}  // namespace
}  // namespace tamberlo::windows
