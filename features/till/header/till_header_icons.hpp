#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <string_view>

class QPainter;

namespace tamberlo {

// The line icons of the till's header tools and their dialogs ("sync",
// "sync_problem", "save", "devices", "monitor", "refresh", "content_copy",
// "power", "hourglass", "check_circle", "error"); other names are the till's
// own icons.
void paintHeaderIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
// The icon drawn on a transparent square of that side, for labels and buttons.
QPixmap headerIconPixmap(std::string_view name, int side, const QColor& color);

}  // namespace tamberlo
