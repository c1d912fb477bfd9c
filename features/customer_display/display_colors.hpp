#pragma once

#include <QColor>

namespace tamberlo {

// The customer display's reds: the page and header, and the status panel.
inline constexpr QRgb kDisplayPageRed = 0xFFB71C1C;
inline constexpr QRgb kStatusPanelRed = 0xFFE53935;

}  // namespace tamberlo
