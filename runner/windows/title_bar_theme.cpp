/*
 * Copies the user's light or dark app setting onto a window's title bar. The setting is read from
 * the registry on each call, so a later call picks up a change.
 */
#include "runner/windows/title_bar_theme.hpp"

#include <dwmapi.h>

namespace tamberlo::windows {
namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers lack.
constexpr DWORD kUseImmersiveDarkMode = 20;

}  // namespace

std::optional<bool> UseDarkTitleBar() {
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD, nullptr,
                                    &lightTheme, &size);
  // A missing value or one that is not a DWORD also ends here.
  if (read != ERROR_SUCCESS) return std::nullopt;
  return lightTheme == 0;
}

void ApplyTitleBarTheme(HWND window) {
  const std::optional<bool> dark = UseDarkTitleBar();
  if (!dark) return;
  // The attribute is a four-byte BOOL, so a C++ bool cannot be passed directly.
  const BOOL enable = *dark ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable, sizeof(enable));
}

}  // namespace tamberlo::windows
