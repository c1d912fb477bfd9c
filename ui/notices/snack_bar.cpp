/*
 * Fills in a preset for frosted notices; the fill's alpha of 0xF2 is about 95% opaque, leaving a
 * trace of the blurred page visible.
 */
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

SnackBar frostedSnackBar(const QString& text, std::chrono::milliseconds duration) {
  SnackBar bar;
  bar.text = text;
  bar.duration = duration;
  bar.background = QColor::fromRgba(0xF220242A);
  bar.elevation = 0;
  bar.padding = QMargins(16, 4, 4, 4);
  bar.cornerRadius = 10;
  bar.borderColor = QColor::fromRgba(0x29FFFFFF);
  bar.closeIconColor = Qt::white;
  bar.frosted = true;
  return bar;
}

}  // namespace tamberlo
