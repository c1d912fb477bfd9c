#pragma once

#include <QColor>

// The theme's colour tokens (ARGB).
namespace tamberlo::pos_colors {

inline constexpr QRgb kBrand = 0xFFC51436;
inline constexpr QRgb kBrandDeep = 0xFFA20F2D;
inline constexpr QRgb kBrandPale = 0xFFFFF0F3;
inline constexpr QRgb kError = 0xFF9F1239;
inline constexpr QRgb kDanger = 0xFFB42318;    // destructive actions
inline constexpr QRgb kBrandAlt = 0xFFC90024;  // counts as brand red for the button gradient
inline constexpr QRgb kInk = 0xFF172139;
inline constexpr QRgb kSlate = 0xFF526175;
inline constexpr QRgb kSlateDisabled = 0xFF536174;
inline constexpr QRgb kLine = 0xFFDCE2EB;
inline constexpr QRgb kDisabledFill = 0xFFE6EBF1;
inline constexpr QRgb kPage = 0xFFF3F5F9;
inline constexpr QRgb kTableHeading = 0xFFF7F9FC;
inline constexpr QRgb kNoticeDark = 0xFF20242A;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
inline QColor withOpacity(QRgb argb, double opacity) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

}  // namespace tamberlo::pos_colors
