#pragma once

#include "ui/layout/window_metrics.hpp"

namespace tamberlo {

enum class TillLayoutKind { compact, desktop, phone };

// The till screen's arrangement for a pane: which layout, and the sizes of
// the desktop header, rail and cart panel. Logical pixels.
struct TillPageLayout {
  TillLayoutKind kind = TillLayoutKind::desktop;
  bool wide = false;  // desktop of 1200 or more
  bool bottomNavigation = false;
  double headerHeight = 72;
  double railWidth = 68;
  double cartWidth = 310;
  double logoSize = 40;
  double headerPadH = 12;
  double headerPadV = 8;
  double toolSize = 56;  // header tool buttons
  double toolIcon = 30;
  double shelfGap = 4;  // between the category strip and the shelf

  static TillPageLayout of(const WindowMetrics& metrics);
};

// The shelf card size table: base width by level 0 to 4.
double shelfBaseWidth(int level);
// The card width the grid aims for on a window of that width.
double shelfTargetWidth(int level, double windowWidth);

// The normal shelf grid over an area of Wa × Ha.
struct ShelfGridMetrics {
  int columns = 1;
  double cellWidth = 0;
  double rowHeight = 0;
  static constexpr double kGap = 10;
  static constexpr double kMargin = 12;

  static ShelfGridMetrics normal(double areaWidth, double areaHeight, double windowWidth, int level, bool arranging,
                                 double textScale);
  // The compact shelf's grid of row cards.
  static ShelfGridMetrics compact(double areaWidth, int level, double textScale);
};

// TillSearchRow's arrangement for a width W; label widths are the one-line
// widths of "สแกน" and "กำหนดราคา" in the button style.
struct TillSearchRowLayout {
  double height = 56;
  double scanWidth = 90;
  double priceWidth = 148;
  double fieldWidth = 0;
  bool stacked = false;
  bool searchIcon = true;

  static TillSearchRowLayout of(double width, double windowWidth, double textScale, double scanLabelWidth,
                                double priceLabelWidth, bool keyboardSettings = false);
};

// The cart panel's own arrangement for the height it is given.
struct TillCartPanelLayout {
  bool shortPanel = false;
  bool compactHeader = false;
  double textGrowth = 0;  // E
  double payHeight = 56;
  double summaryMaxHeight = 0;

  static TillCartPanelLayout of(double givenHeight, double windowWidth, double textScale);
};

}  // namespace tamberlo
