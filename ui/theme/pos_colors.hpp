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
inline constexpr QRgb kClear = 0x00000000;  // no fill at all

// Supporting tones for notices, states and hints.
inline constexpr QRgb kFaint = 0xFF9AA3AF;          // placeholders, switched-off rows
inline constexpr QRgb kLineStrong = 0xFFCBD5E1;     // bars on a pale row
inline constexpr QRgb kAlert = 0xFFDC2626;          // warnings in text, count badges
inline constexpr QRgb kAlertDeep = 0xFFB91C1C;      // a loss
inline constexpr QRgb kErrorPale = 0xFFFEF3F2;      // an error notice box
inline constexpr QRgb kErrorLine = 0xFFFDA29B;      // its border
inline constexpr QRgb kErrorSoftLine = 0xFFF3C0C8;  // a failed map tile's box
inline constexpr QRgb kRosePale = 0xFFFFF5F5;       // a switched-off tile
inline constexpr QRgb kSuccess = 0xFF1E7B3A;        // text on a success box
inline constexpr QRgb kSuccessText = 0xFF15803D;    // a gain
inline constexpr QRgb kSuccessPale = 0xFFE7F6EC;
inline constexpr QRgb kWarning = 0xFFB54708;  // text on a warning box
inline constexpr QRgb kWarningPale = 0xFFFFF3E0;
inline constexpr QRgb kCautionPale = 0xFFFFF7ED;  // a caution banner
inline constexpr QRgb kCautionLine = 0xFFFDBA74;
inline constexpr QRgb kInfo = 0xFF1D4ED8;  // text on an info box
inline constexpr QRgb kInfoPale = 0xFFEFF6FF;
inline constexpr QRgb kInfoLine = 0xFFBFDBFE;
inline constexpr QRgb kInfoSoft = 0xFFE8F1FD;        // a sync banner
inline constexpr QRgb kSignalRed = 0xFFE53935;       // the customer display's panels and keys
inline constexpr QRgb kSignalRedFaded = 0xFFE5A3A1;  // its text on a disabled white key

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
inline QColor withOpacity(QRgb argb, double opacity) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

}  // namespace tamberlo::pos_colors
