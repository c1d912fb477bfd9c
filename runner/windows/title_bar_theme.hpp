#pragma once

#include <windows.h>

#include <optional>

namespace tamberlo::windows {

// Whether the title bar should be dark, from the user's app theme
// ("AppsUseLightTheme" 0 is dark); none when the setting cannot be read.
std::optional<bool> UseDarkTitleBar();

// Makes the window's title bar dark or light with the app theme; leaves the
// system's default when the theme is unreadable.
void ApplyTitleBarTheme(HWND window);

}  // namespace tamberlo::windows
