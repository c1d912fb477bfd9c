#pragma once

#include <QRect>
#include <vector>

namespace tamberlo {

// One screen as the window system reports it.
struct DisplayScreenArea {
  QRect geometry;
  QRect available;  // without task bars and docks
};

// Where the separate customer display window opens.
struct CustomerDisplayPlacement {
  QRect geometry;
  bool fullScreen = false;
  // Stacked under the till, which keeps the front and the keyboard.
  bool belowTill = false;

  bool operator==(const CustomerDisplayPlacement&) const = default;
};

// Full screen on the first screen the till is not on; with one screen, a
// 16:9 window in the widest free space beside the till when that is at
// least 480 × 270, else the screen's free area under the till, so the
// display never covers the till. `tillScreen` indexes `screens`.
CustomerDisplayPlacement placeCustomerDisplay(const std::vector<DisplayScreenArea>& screens, int tillScreen,
                                              const QRect& till);

}  // namespace tamberlo
