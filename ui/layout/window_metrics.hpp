#pragma once

#include <QMarginsF>
#include <QSizeF>

namespace tamberlo {

// What layout rules read of the window (or of the pane a page sits in), in
// logical pixels.
struct WindowMetrics {
  QSizeF size{1280, 720};
  QMarginsF safeInsets;      // system areas to keep clear of
  double keyboardInset = 0;  // bottom space the soft keyboard takes
  double textScale = 1.0;
  bool accessibleNavigation = false;
  double devicePixelRatio = 1.0;

  bool operator==(const WindowMetrics& o) const {
    return size == o.size && safeInsets == o.safeInsets && keyboardInset == o.keyboardInset &&
           textScale == o.textScale && accessibleNavigation == o.accessibleNavigation &&
           devicePixelRatio == o.devicePixelRatio;
  }
};

}  // namespace tamberlo
