/*
 * Works out the sizes of the till page, the shelf grids, the search row and the cart panel from
 * plain numbers. The functions keep no state, so the same measurements give the same layout.
 * Window widths of 900 and 1200 are break points shared by several of them, so moving one in a
 * single place would make the parts disagree.
 */
#include "features/till/parts/till_page_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamberlo {

TillPageLayout TillPageLayout::of(const WindowMetrics& metrics) {
  const double w = metrics.size.width();
  const double h = metrics.size.height();
  const double v = metrics.safeInsets.top() + metrics.safeInsets.bottom();
  const double s = metrics.textScale;
  TillPageLayout layout;
  // Height is tested before width, so a window 1280 wide with only 590 usable is compact, not
  // desktop.
  if (h - v < 600) {
    layout.kind = TillLayoutKind::compact;
  } else if (w >= 900) {
    layout.kind = TillLayoutKind::desktop;
  } else {
    layout.kind = TillLayoutKind::phone;
    layout.bottomNavigation = w < 600 && h >= 600;
  }
  layout.wide = w >= 1200;
  const double base = layout.wide ? 92 : 72;
  // The header grows with its two text sizes but never drops below the base. At scale 1.5 and base
  // 72 it adds 16.5 and 9, giving 97.5.
  layout.headerHeight = std::max(base, base + 1.5 * (22 * s - 22) + 1.5 * (12 * s - 12));
  layout.railWidth = layout.wide ? 92 : 68;
  // At 1000 wide the 30 % share is 300, so the lower bound of 310 applies; at 1200 the 32 % share
  // gives 384.
  layout.cartWidth = layout.wide ? std::clamp(0.32 * w, 340.0, 460.0) : std::clamp(0.30 * w, 310.0, 340.0);
  layout.logoSize = layout.wide ? 52 : 40;
  layout.headerPadH = layout.wide ? 24 : 12;
  layout.headerPadV = layout.wide ? 18 : 8;
  layout.toolSize = w >= 900 ? 56 : 44;
  layout.toolIcon = w >= 900 ? 30 : 26;
  layout.shelfGap = layout.wide ? 14 : 4;
  return layout;
}

double shelfBaseWidth(int level) {
  static constexpr std::array<double, 5> kBase{120, 148, 176, 210, 248};
  // Levels outside the table are pulled to its nearest end, so they cannot index past it.
  return kBase[static_cast<size_t>(std::clamp(level, 0, 4))];
}

double shelfTargetWidth(int level, double windowWidth) {
  const bool narrowDesktop = windowWidth >= 900 && windowWidth < 1200;
  return shelfBaseWidth(level) * (narrowDesktop ? 1.25 : 1.55);
}

ShelfGridMetrics ShelfGridMetrics::normal(double areaWidth, double areaHeight, double windowWidth, int level,
                                          bool arranging, double textScale) {
  ShelfGridMetrics grid;
  const double target = shelfTargetWidth(level, windowWidth);
  const double inner = std::max(0.0, areaWidth - 2 * kMargin);
  // Rounding up prefers one more column to stretched cards. An area 824 wide has 800 inside; with
  // a target of 186 that is 800 / 196, so 5 columns of 152. The lower bound of 1 also keeps the
  // next division from dividing by zero.
  grid.columns = std::clamp(static_cast<int>(std::ceil(inner / (target + kGap))), 1, 50);
  grid.cellWidth = std::max(0.0, (inner - kGap * (grid.columns - 1)) / grid.columns);
  const double ratio = arranging ? (level > 1 ? 0.68 : 0.62) : (level >= 1 ? 0.84 : 0.78);
  const double minRow = 15 * textScale * 2.8 + 11 * textScale * 2.5 + (windowWidth >= 900 ? 210 : 204);
  // A row is at least high enough for its scaled text and at most as high as the area. The inner
  // max keeps the upper bound from falling below the lower one, which std::clamp requires.
  grid.rowHeight = std::clamp(grid.cellWidth / ratio, minRow, std::max(areaHeight, minRow));
  return grid;
}

ShelfGridMetrics ShelfGridMetrics::compact(double areaWidth, int level, double textScale) {
  ShelfGridMetrics grid;
  const double maxCell = std::clamp(shelfBaseWidth(level) * 2.4, 240.0, 600.0);
  const double inner = std::max(0.0, areaWidth - 2 * kMargin);
  // Counting one extra gap makes the division exact, so no cell comes out wider than maxCell.
  grid.columns = std::max(1, static_cast<int>(std::ceil((inner + kGap) / (maxCell + kGap))));
  grid.cellWidth = std::max(0.0, (inner - kGap * (grid.columns - 1)) / grid.columns);
  grid.rowHeight = 14 * textScale * 2.6 + 11 * textScale * 2 + 82;
  return grid;
}

TillSearchRowLayout TillSearchRowLayout::of(double width, double windowWidth, double textScale, double scanLabelWidth,
                                            double priceLabelWidth, bool keyboardSettings) {
  TillSearchRowLayout row;
  row.height = std::max(1.4 * 15 * textScale + 16, windowWidth >= 1200 ? 64.0 : 56.0);
  const bool narrow = width < 480;
  row.scanWidth = std::max(narrow ? 72.0 : 90.0, scanLabelWidth + 48);
  row.priceWidth = std::max(narrow ? 104.0 : 148.0, priceLabelWidth + 48);
  // The field gets what the two buttons and two gaps of 8 leave. With width 400 and labels of 30
  // and 70 that is 400 - (78 + 8 + 118 + 8) = 188, which stacks with keyboard settings but not
  // without. A negative result also stacks.
  row.fieldWidth = width - (row.scanWidth + 8 + row.priceWidth + 8);
  row.stacked = row.fieldWidth < (keyboardSettings ? 192 : 160);
  row.searchIcon = (row.stacked ? width : row.fieldWidth) >= 220;
  return row;
}

TillCartPanelLayout TillCartPanelLayout::of(double givenHeight, double windowWidth, double textScale) {
  TillCartPanelLayout panel;
  panel.shortPanel = givenHeight < 460;
  panel.compactHeader = givenHeight < 640 || windowWidth < 1200;
  panel.textGrowth = std::clamp(18 * textScale - 18, 0.0, 54.0);
  panel.payHeight = 56 + panel.textGrowth;
  const double s = 14 * textScale;
  // At text scale 1 the bounds are 116 and 252, so a panel 400 high gets 116 and one 500 high gets
  // 120.
  panel.summaryMaxHeight = std::clamp(0.24 * givenHeight, 6 * s + 32, 6 * s + 168);
  return panel;
}

}  // namespace tamberlo
