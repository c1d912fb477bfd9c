/*
 * Checks the sizing rules of the till page without building a widget. Sizes, text scale and flags
 * go in, a plain struct of numbers comes out, and tables compare it with values worked out
 * beforehand. Where a rule switches at a limit, cases stand close to both sides of it, such as 479
 * and 480 for the search row or 459 and 460 for the cart panel.
 */
#include "features/till/parts/till_page_layout.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

WindowMetrics window(double w, double h, double textScale = 1) {
  return WindowMetrics{.size = QSizeF(w, h), .textScale = textScale};
}

TEST(TillPageLayoutTest, LayoutsAndSizesFollowThePane) {
  struct Case {
    double w, h, scale;
    TillLayoutKind kind;
    bool bottomNavigation;
    double header, rail, cart;
  };
  // The cart's width doesn't simply scale with the window. 409.6 is 32 % of 1280, but the same
  // share of 1920 would be 614.4 where 460 is expected, of 1199 it would be 383.68 against 340,
  // and of 900 only 288 against 310.
  const Case cases[] = {
      {1280, 560, 1, TillLayoutKind::compact, false, 92, 92, 409.6},
      {900, 700, 1, TillLayoutKind::desktop, false, 72, 68, 310},
      {1920, 1080, 1, TillLayoutKind::desktop, false, 92, 92, 460},
      {599, 800, 1, TillLayoutKind::phone, true, 72, 68, 310},
      {700, 800, 1, TillLayoutKind::phone, false, 72, 68, 310},
      {1920, 1080, 1.5, TillLayoutKind::desktop, false, 117.5, 92, 460},
      {1199, 900, 1, TillLayoutKind::desktop, false, 72, 68, 340},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " scale " << c.scale);
    const TillPageLayout layout = TillPageLayout::of(window(c.w, c.h, c.scale));
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.bottomNavigation, c.bottomNavigation);
    EXPECT_DOUBLE_EQ(layout.headerHeight, c.header);
    EXPECT_DOUBLE_EQ(layout.railWidth, c.rail);
    EXPECT_NEAR(layout.cartWidth, c.cart, 1e-9);
  }
}

TEST(TillPageLayoutTest, SafeInsetsCountTowardsTheCompactHeight) {
  WindowMetrics metrics = window(1280, 640);
  // The insets take 24 at the top and 24 at the bottom, which leaves 592 of the 640.
  metrics.safeInsets = QMarginsF(0, 24, 0, 24);
  EXPECT_EQ(TillPageLayout::of(metrics).kind, TillLayoutKind::compact);
}

TEST(ShelfGridMetricsTest, ColumnsAndRowHeights) {
  struct Case {
    double areaW, areaH, windowW;
    int level;
    bool arranging;
    int columns;
    double cell, row;
  };
  // The width the cells leave over fits 24 plus 10 between neighbours: 600 - 4 * 136.5 = 54, 1100
  // - 3 * 352 = 44 and 200 - 176 = 24. The row column holds the height before the area limits it.
  const Case cases[] = {
      {600, 500, 1000, 0, false, 4, 136.5, 279.5},
      {1100, 900, 1920, 4, false, 3, 352, 352 / 0.84},
      {1100, 300, 1920, 4, true, 3, 352, 352 / 0.68},
      {200, 100, 1920, 0, false, 1, 176, 279.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.areaW << "x" << c.areaH << " level " << c.level);
    const auto grid = ShelfGridMetrics::normal(c.areaW, c.areaH, c.windowW, c.level, c.arranging, 1);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_NEAR(grid.cellWidth, c.cell, 1e-9);
    // A row is no taller than the area, but the area counts as at least 279.5. With 300 of height
    // the arranging case drops from 352 / 0.68, about 517.6, to 300; with 100 the row stays at
    // 279.5.
    EXPECT_NEAR(grid.rowHeight, std::min(c.row, std::max(c.areaH, 279.5)), 1e-9);
  }
  EXPECT_DOUBLE_EQ(shelfTargetWidth(0, 1000), 150);
  EXPECT_DOUBLE_EQ(shelfTargetWidth(7, 1920), 248 * 1.55);
}

TEST(TillSearchRowLayoutTest, WidthsDecideRowOrStack) {
  struct Case {
    double width;
    double scan, price, field;
    bool stacked, icon;
  };
  // Scan, price and field add up to 16 less than the width in each case, as in 90 + 148 + 266 =
  // 504 of 520. From 479 to 480 the two buttons widen, so the field shrinks from 287 to 226
  // although the row has grown.
  const Case cases[] = {
      {520, 90, 148, 266, false, true}, {400, 72, 104, 208, false, false}, {330, 72, 104, 138, true, true},
      {479, 72, 104, 287, false, true}, {480, 90, 148, 226, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto row = TillSearchRowLayout::of(c.width, 1280, 1, 20, 50);
    EXPECT_DOUBLE_EQ(row.scanWidth, c.scan);
    EXPECT_DOUBLE_EQ(row.priceWidth, c.price);
    EXPECT_DOUBLE_EQ(row.fieldWidth, c.field);
    EXPECT_EQ(row.stacked, c.stacked);
    EXPECT_EQ(row.searchIcon, c.icon);
  }
  // A wide label sets its own width; the keyboard settings button needs 192.
  EXPECT_DOUBLE_EQ(TillSearchRowLayout::of(520, 1280, 1, 70, 50).scanWidth, 118);
  EXPECT_FALSE(TillSearchRowLayout::of(360, 1280, 1, 20, 50).stacked);
  // At 360 the field would get 360 - 72 - 104 - 16 = 168, which is short of the 192.
  EXPECT_TRUE(TillSearchRowLayout::of(360, 1280, 1, 20, 50, true).stacked);
  EXPECT_DOUBLE_EQ(TillSearchRowLayout::of(520, 1000, 1, 20, 50).height, 56);
  EXPECT_DOUBLE_EQ(TillSearchRowLayout::of(520, 1280, 1, 20, 50).height, 64);
  // Large text outgrows the fixed heights: 1.4 * 45 + 16 is 79, against 56 for the same window at
  // scale 1.
  EXPECT_DOUBLE_EQ(TillSearchRowLayout::of(520, 1000, 3, 20, 50).height, 1.4 * 45 + 16);
}

TEST(TillCartPanelLayoutTest, ShortBelow460) {
  EXPECT_TRUE(TillCartPanelLayout::of(459, 1920, 1).shortPanel);
  EXPECT_FALSE(TillCartPanelLayout::of(460, 1920, 1).shortPanel);
  EXPECT_TRUE(TillCartPanelLayout::of(900, 1199, 1).compactHeader);
  EXPECT_DOUBLE_EQ(TillCartPanelLayout::of(900, 1920, 2).payHeight, 56 + 18);
  EXPECT_DOUBLE_EQ(TillCartPanelLayout::of(900, 1920, 1).summaryMaxHeight, 216);
}

}  // namespace
}  // namespace tamberlo
