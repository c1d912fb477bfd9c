#include "ui/fields/select_zero_on_tap.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// A tap selects the text only while it reads as the number zero, the way a
// typed amount is read: trimmed and with its commas dropped.
TEST(SelectZeroOnTapTest, ATapSelectsOnlyATextThatReadsAsZero) {
  testing::testApplication();
  struct Case {
    const char* text;
    bool selected;
  };
  for (const Case& c : {Case{"0", true}, Case{" 0.00 ", true}, Case{"0,000", true}, Case{"1,000", false},
                        Case{"0.5", false}, Case{"", false}, Case{"abc", false}}) {
    QLineEdit field;
    selectZeroOnTap(&field);
    field.setText(c.text);
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(field.hasSelectedText(), c.selected) << '"' << c.text << '"';
    if (c.selected) {
      QTest::keyClicks(&field, "7");
      EXPECT_EQ(field.text(), "7") << "the next key replaces \"" << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace tamberlo
