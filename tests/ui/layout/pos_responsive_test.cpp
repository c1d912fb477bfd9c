/*
 * Pins the size rules for pages: column count, phone width, compact height and padding. Each test
 * passes metrics built by window() straight to static functions, so no widget is needed.
 */
#include "ui/layout/pos_responsive.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tamberlo {
namespace {

WindowMetrics window(double w, double h, double keyboard = 0, QMarginsF insets = {}) {
  WindowMetrics m;
  m.size = QSizeF(w, h);
  m.keyboardInset = keyboard;
  m.safeInsets = insets;
  return m;
}

TEST(PosResponsive, ColumnsAtEachBreakpoint) {
  struct Case {
    double width;
    int columns;
  };
  // Each limit belongs to the wider side: 599.9 gives 1 column and 600 gives 2. NaN is less than
  // nothing, so it gets the widest answer, 3.
  for (const Case& c :
       {Case{0, 1}, Case{599.9, 1}, Case{600, 2}, Case{959, 2}, Case{959.99, 2}, Case{960, 3}, Case{NAN, 3}}) {
    EXPECT_EQ(PosResponsive::columns(c.width), c.columns) << c.width;
  }
}

TEST(PosResponsive, PhoneBelow600Wide) {
  EXPECT_TRUE(PosResponsive::isPhone(window(599.9, 800)));
  EXPECT_FALSE(PosResponsive::isPhone(window(600, 800)));
  EXPECT_FALSE(PosResponsive::isPhone(window(NAN, 800)));
}

TEST(PosResponsive, CompactHeight) {
  // A finite height passed as the second argument counts instead of the window's, so 550 is
  // compact in a window 1000 high. With infinity or no value, the window's own height decides.
  EXPECT_TRUE(PosResponsive::isCompactHeight(window(1200, 1000), 550));
  EXPECT_FALSE(PosResponsive::isCompactHeight(window(1200, 500), 600));
  EXPECT_TRUE(PosResponsive::isCompactHeight(window(1200, 599), INFINITY));
  EXPECT_FALSE(PosResponsive::isCompactHeight(window(1200, 700), std::nullopt));
  // The keyboard and the safe insets are taken off first: 620 - 40 = 580 here and 640 - 24 - 24 =
  // 592 below, both under 600.
  EXPECT_TRUE(PosResponsive::isCompactHeight(window(1200, 620, 40)));
  EXPECT_TRUE(PosResponsive::isCompactHeight(window(1200, 640, 0, QMarginsF(0, 24, 0, 24))));
  EXPECT_FALSE(PosResponsive::isCompactHeight(window(1200, NAN)));
}

TEST(PosResponsive, PagePadding) {
  struct Case {
    double w, h;
    QMarginsF padding;
  };
  // The width picks the sides: 12 below 600, 20 up to 1023 and 28 from 1024. The rows 500 high
  // have the smaller top of 8 and bottom of 12.
  for (const Case& c :
       {Case{1023, 700, {20, 20, 20, 24}}, Case{1024, 500, {28, 8, 28, 12}}, Case{599, 800, {12, 12, 12, 24}},
        Case{600, 800, {20, 20, 20, 24}}, Case{1024, 800, {28, 20, 28, 24}}, Case{400, 500, {12, 8, 12, 12}}}) {
    EXPECT_EQ(PosResponsive::pagePadding(window(c.w, c.h)), c.padding) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace tamberlo
