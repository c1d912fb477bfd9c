/*
 * Places the main window by an all-or-nothing fit test against the free area.
 */
#include "app/main_window_frame.hpp"

namespace tamberlo {

QRect mainWindowFrame(const QRect& free, QSize wanted, QPoint offset) {
  const QRect frame(free.topLeft() + offset, wanted);
  return free.contains(frame) ? frame : free;
}

}  // namespace tamberlo
