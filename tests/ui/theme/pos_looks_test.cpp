#include "ui/theme/pos_looks.hpp"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "tests/support/widget_harness.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

QColor looksPixel(QWidget& widget, QPoint at) {
  widget.ensurePolished();
  return widget.grab().toImage().pixelColor(at);
}

// A forced text colour must not outlast the enabled state: both ways of
// colouring text leave the disabled text to the theme.
TEST(PosLooks, ColouredTextLooksDisabledWhenItsWidgetIs) {
  testing::testApplication();
  const QColor red = pos_colors::color(pos_colors::kAlert);
  QLabel byColour("x");
  setPosTextColor(&byColour, red);
  QLabel byStyle("x");
  PosTextStyle{.color = red}.applyTo(&byStyle);
  for (QLabel* label : {&byColour, &byStyle}) {
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), red);
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText),
              pos_colors::color(pos_colors::kSlateDisabled));
  }
}

// The look is the box's own: a box inside it draws its own look, not a
// border or fill taken from the outer one.
TEST(PosLooks, ABoxLookStaysOnItsBox) {
  testing::testApplication();
  QFrame outer;
  outer.resize(120, 120);
  PosBoxLook ring = posCardLook(0);
  ring.border = pos_colors::color(pos_colors::kBrand);
  ring.borderWidth = 4;
  setPosBoxLook(&outer, ring);
  auto* inner = new QFrame(&outer);
  inner->setGeometry(30, 30, 60, 60);
  setPosBoxLook(inner, posPanelLook(pos_colors::kBrandPale, 0));
  auto* plain = new QFrame(&outer);
  plain->setGeometry(0, 100, 20, 20);
  EXPECT_EQ(looksPixel(outer, {1, 60}), pos_colors::color(pos_colors::kBrand));
  EXPECT_EQ(looksPixel(outer, {31, 60}), pos_colors::color(pos_colors::kBrandPale));
  EXPECT_EQ(looksPixel(outer, {60, 60}), pos_colors::color(pos_colors::kBrandPale));
  EXPECT_EQ(looksPixel(outer, {10, 110}), pos_colors::color(pos_colors::kWhite));
}

// A see-through page lets its parent show, but a text edit on it is a
// scroll area too and keeps the theme's input fill.
TEST(PosLooks, ASeeThroughScrollAreaLeavesTheFieldsInsideFilled) {
  testing::testApplication();
  QFrame page;
  page.resize(200, 200);
  setPosBoxLook(&page, posPanelLook(pos_colors::kBrandPale, 0));
  auto* scroll = new QScrollArea(&page);
  scroll->setGeometry(0, 0, 200, 200);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 100, 0, 0);
  auto* edit = new QPlainTextEdit;
  edit->setEnabled(false);
  column->addWidget(edit);
  scroll->setWidget(content);
  setPosScrollTransparent(scroll);
  page.show();
  EXPECT_EQ(looksPixel(page, {100, 50}), pos_colors::color(pos_colors::kBrandPale));
  EXPECT_EQ(looksPixel(page, {100, 150}), pos_colors::color(pos_colors::kDisabledFill));
}

}  // namespace
}  // namespace tamberlo
