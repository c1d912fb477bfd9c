#pragma once

#include <QRect>
#include <optional>
#include <vector>

namespace tamberlo {

// One screen as the window system reports it.
struct DisplayScreenArea {
  QRect geometry;
  QRect available;  // without task bars and docks
};

// Where the separate customer display window opens.
struct CustomerDisplayPlacement {
  static constexpr QSize kSmallest{480, 270};

  QRect geometry;
  bool fullScreen = false;

  bool operator==(const CustomerDisplayPlacement&) const = default;
};

// Full screen on the first screen the till is not on; with one screen, a
// 16:9 window in the widest free space beside the till when that is at
// least kSmallest. None when there is no such space: a window under the
// till is seen by nobody, and one over it takes the till's screen.
// `tillScreen` indexes `screens`.
std::optional<CustomerDisplayPlacement> placeCustomerDisplay(const std::vector<DisplayScreenArea>& screens,
                                                             int tillScreen, const QRect& till);

}  // namespace tamberlo
