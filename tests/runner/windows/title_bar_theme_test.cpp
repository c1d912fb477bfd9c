/*
 * Checks how UseDarkTitleBar() turns the AppsUseLightTheme registry value into dark, light or no
 * answer. The fixture keeps one key handle open for the whole test, and the cases write or delete
 * the value through it before asking again. The answer therefore has to follow the registry on
 * each call.
 */
#include "runner/windows/title_bar_theme.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tamberlo::windows {
namespace {

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's app theme for the test, removed again afterwards (the tests
// run in a Wine prefix of their own).
class AppThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    // The prefix may already hold a value, so the test starts from an absent one.
    Remove();
  }
  void TearDown() override {
    Remove();
    RegCloseKey(key_);
  }
  void SetNumber(DWORD value) {
    RegSetValueExW(key_, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  }
  void SetText(const std::wstring& value) {
    // The size is in bytes and includes the terminating null: L"0" takes (1 + 1) * 2 = 4.
    RegSetValueExW(key_, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  void Remove() { RegDeleteValueW(key_, L"AppsUseLightTheme"); }

  HKEY key_ = nullptr;
};

TEST_F(AppThemeTest, TheTitleBarIsDarkOnlyForTheDarkAppTheme) {
  struct Case {
    const char* name;
    std::optional<DWORD> value;
    std::optional<bool> dark;
  };
  const Case cases[] = {
      {"0: dark", 0, true},
      {"1: light", 1, false},
      {"any other number: light", 2, false},
      {"absent: nothing set", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the absent case would still read the 2 of the case before it.
    Remove();
    if (c.value) SetNumber(*c.value);
    EXPECT_EQ(UseDarkTitleBar(), c.dark);
  }
}

TEST_F(AppThemeTest, AValueOfAnotherTypeSetsNothing) {
  SetText(L"0");
  EXPECT_EQ(UseDarkTitleBar(), std::nullopt);
}

}  // namespace
}  // namespace tamberlo::windows
