/*
 * Derives the pay sheet's arrangement and extents from sizes alone, keeping no state. One function
 * arranges the whole sheet, the others divide the main panel and the cash keypad, using thresholds
 * and clamped shares.
 */
#include "features/till/pay/pay_sheet_layout.hpp"

#include <algorithm>
#include <cmath>

namespace tamberlo {
namespace {

int clampInt(double value, int low, int high) { return std::clamp(static_cast<int>(std::lround(value)), low, high); }

}  // namespace

PaySheetLayout PaySheetLayout::of(int bodyWidth, int bodyHeight, int innerWidth, int innerHeight) {
  // Any portrait body counts as a phone, whatever its width: 800 by 1280 does, 1024 by 768 does
  // not.
  const bool phone = bodyWidth < 600 || bodyHeight > bodyWidth || (bodyWidth > bodyHeight && bodyHeight < 480);
  if (phone) return {.arrangement = PayArrangement::phone, .padding = 8};
  const int width = innerWidth - 32;
  const int height = innerHeight - 32;
  if (width >= 740) {
    return {.arrangement = PayArrangement::wide,
            .sidebarExtent = clampInt(0.26 * width, 240, 340),
            .denseSidebar = height < 500};
  }
  return {
      .arrangement = PayArrangement::stacked, .sidebarExtent = clampInt(0.16 * height, 110, 150), .denseSidebar = true};
}

PanelControlsLayout PanelControlsLayout::of(bool phone, int width, int height) {
  if (phone && width >= 440 && height < 400 && width > height) {
    return {.kind = PanelControls::beside, .controlsExtent = clampInt(0.36 * width, 180, 320)};
  }
  if (!phone && height >= 700) return {.kind = PanelControls::column};
  // The second term keeps the controls usable on low panels: a height of 300 gives 96, not 42; 600
  // gives 342.
  const int most = std::max(height - 258, static_cast<int>(std::min(0.35 * height, 96.0)));
  return {.kind = PanelControls::scrolling, .controlsExtent = most};
}

CashKeypadGeometry CashKeypadGeometry::of(int height) {
  CashKeypadGeometry g;
  g.barHeight = clampInt(0.12 * height, 54, 72);
  g.keysHeight = std::max(0, height - g.barHeight - kGap);
  // The 18 is the three gaps between four rows. Height 240 gives cells of 40.5; 230 gives 38, so
  // the fixed block is used.
  g.cell = (g.keysHeight - 18) / 4.0;
  g.fixedBlock = g.cell < kFixedCell;
  return g;
}

}  // namespace tamberlo
