#pragma once

#include <QColor>
#include <QRectF>
#include <string_view>

class QIcon;
class QPainter;

namespace tamberlo {

// The till's line icons, drawn as vectors by name ("plus", "cart",
// "receipt_long", …); an unknown name draws a small dot.
void paintTillIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
// The same icon for a button, `size` pixels square.
QIcon tillIcon(std::string_view name, const QColor& color, int size);

}  // namespace tamberlo
