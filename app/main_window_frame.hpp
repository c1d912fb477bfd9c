#pragma once

#include <QRect>

namespace tamberlo {

// The main window's first place: `wanted` at `offset` from the corner of the
// screen's free area when it fits there whole, else the whole free area, so
// no edge of the till starts off screen.
QRect mainWindowFrame(const QRect& free, QSize wanted, QPoint offset);

}  // namespace tamberlo
