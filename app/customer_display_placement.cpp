/*
 * Picks a place for the customer display from the screen list and the till's rectangle.
 * placeCustomerDisplay first looks for a screen other than the till's; failing that, it cuts the
 * free area around the till into strips, lets landscapeWithin fit a rectangle into each and keeps
 * the largest. Nothing is stored between calls.
 */
#include "app/customer_display_placement.hpp"

#include <array>

namespace tamberlo {
namespace {

// The largest 16:9 rectangle inside `area`, centred in it.
QRect landscapeWithin(const QRect& area) {
  if (area.width() <= 0 || area.height() <= 0) return {};
  // Width leads, and height takes over when the result is too tall: 1000x270 first gives 1000x562,
  // then 480x270.
  QSize size(area.width(), area.width() * 9 / 16);
  if (size.height() > area.height()) size = QSize(area.height() * 16 / 9, area.height());
  const QPoint corner(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
  return {corner, size};
}

}  // namespace

std::optional<CustomerDisplayPlacement> placeCustomerDisplay(const std::vector<DisplayScreenArea>& screens,
                                                             int tillScreen, const QRect& till) {
  for (int i = 0; i < int(screens.size()); ++i) {
    if (i != tillScreen) return CustomerDisplayPlacement{.geometry = screens[size_t(i)].geometry, .fullScreen = true};
  }
  if (screens.empty()) return std::nullopt;
  const QRect free = screens.front().available;
  const QRect cover = till.intersected(free);
  // The strips of the free area right of, left of, below and above the till.
  const std::array<QRect, 4> strips{
      QRect(QPoint(cover.right() + 1, free.top()), free.bottomRight()),
      QRect(free.topLeft(), QPoint(cover.left() - 1, free.bottom())),
      QRect(QPoint(free.left(), cover.bottom() + 1), free.bottomRight()),
      QRect(free.topLeft(), QPoint(free.right(), cover.top() - 1)),
  };
  QRect best;
  for (const QRect& strip : strips) {
    // An empty `cover` means the till takes none of this area, so the strips are ignored and the
    // full area is fitted.
    const QRect candidate = cover.isEmpty() ? landscapeWithin(free) : landscapeWithin(strip);
    // On a tie the earlier strip stays: right, left, below, above.
    if (candidate.width() * candidate.height() > best.width() * best.height()) best = candidate;
  }
  const QSize smallest = CustomerDisplayPlacement::kSmallest;
  if (best.width() < smallest.width() || best.height() < smallest.height()) return std::nullopt;
  return CustomerDisplayPlacement{.geometry = best};
}

}  // namespace tamberlo
