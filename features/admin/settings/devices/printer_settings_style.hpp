#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QCheckBox;

namespace tamberlo {

// The look shared by the device settings' cards.
namespace printer_settings_style {

inline constexpr QRgb kOnline = 0xFF16A34A;
inline constexpr QRgb kChecking = 0xFFD97706;
inline constexpr QRgb kOffline = 0xFFDC2626;
inline constexpr QRgb kUnknown = 0xFF94A3B8;

// A word-wrapped Thai label.
QLabel* label(const QString& text, int pixelSize, QRgb color, int weight = 400);
// A white card with a thin border and rounded corners.
QFrame* card(const QString& objectName);
// A round pale-pink avatar with a short red tag.
QLabel* avatar(const QString& tag);
// A switch drawn as a check box, with the title beside it.
QCheckBox* toggle(const QString& title, const QString& objectName);

}  // namespace printer_settings_style
}  // namespace tamberlo
