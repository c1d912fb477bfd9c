#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tamberlo {

// The location page's and map picker's symbols, drawn as vectors.
enum class ShopLocationIcon { locationOn, locationOff, map, myLocation, zoomIn, zoomOut };

QPixmap shopLocationPixmap(ShopLocationIcon icon, const QColor& color, int size);
QIcon shopLocationIcon(ShopLocationIcon icon, const QColor& color, int size = 20);

}  // namespace tamberlo
