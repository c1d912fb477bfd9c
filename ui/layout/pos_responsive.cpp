/*
 * Turns a window's metrics into layout choices. The functions keep no state; pagePadding takes its
 * vertical margins partly from isCompactHeight and its horizontal ones from the width alone. The
 * limits are exclusive, so a width of exactly 600 is no longer a phone.
 */
#include "ui/layout/pos_responsive.hpp"

#include <cmath>

namespace tamberlo {
namespace {

// NaN compares false, so it never counts as small.
bool below(double value, double limit) { return value < limit; }

}  // namespace

bool PosResponsive::isPhone(const WindowMetrics& metrics) { return below(metrics.size.width(), kPhoneWidth); }

int PosResponsive::columns(double width) {
  if (below(width, kPhoneWidth)) return 1;
  if (below(width, kThreeColumnWidth)) return 2;
  return 3;
}

bool PosResponsive::isCompactHeight(const WindowMetrics& metrics, std::optional<double> maxHeight) {
  // An infinite or NaN bound means unbounded, so the window decides instead.
  if (maxHeight && std::isfinite(*maxHeight)) return below(*maxHeight, kCompactHeight);
  const double usable =
      metrics.size.height() - metrics.keyboardInset - metrics.safeInsets.top() - metrics.safeInsets.bottom();
  return below(usable, kCompactHeight);
}

QMarginsF PosResponsive::pagePadding(const WindowMetrics& metrics) {
  const double width = metrics.size.width();
  const bool compact = isCompactHeight(metrics);
  // A window of 800 by 500 without insets or keyboard gets 20 at the sides, 8 above and 12 below.
  const double horizontal = below(width, kPhoneWidth) ? 12 : below(width, kWidePaddingWidth) ? 20 : 28;
  const double top = compact ? 8 : below(width, kPhoneWidth) ? 12 : 20;
  const double bottom = compact ? 12 : 24;
  return QMarginsF(horizontal, top, horizontal, bottom);
}

}  // namespace tamberlo
