#include "ui/fields/decimal_characters.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

TEST(DecimalCharactersTest, KeepsDigitsAndPointsInOrder) {
  EXPECT_EQ(decimalCharactersOf("฿1,250.50 บาท"), "1250.50");
  EXPECT_EQ(decimalCharactersOf("-3e2"), "32");
  EXPECT_EQ(decimalCharactersOf("๑๒"), "") << "Thai digits are not kept";
  EXPECT_EQ(decimalCharactersOf(""), "");
}

class DecimalFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keepDecimalCharacters(&field_);
    // A handler of the field's own, connected after, as the pages connect theirs.
    QObject::connect(&field_, &QLineEdit::textEdited, [this] { seen_.push_back(field_.text()); });
    field_.show();
    field_.setFocus();
  }
  QApplication& app_ = testing::testApplication();
  QLineEdit field_;
  QStringList seen_;
};

TEST_F(DecimalFieldTest, TypedCharactersOtherThanDigitsAndPointsAreDropped) {
  QTest::keyClicks(&field_, "1a2,.5");
  EXPECT_EQ(field_.text(), "12.5");
  EXPECT_EQ(seen_.back(), "12.5") << "a later handler reads the kept text";
}

TEST_F(DecimalFieldTest, APasteKeepsItsDigitsWhereItLands) {
  struct Case {
    QString before;
    int cursor;
    QString pasted;
    QString after;
    int cursorAfter;
  };
  for (const Case& c :
       {Case{"", 0, "฿1,250.50", "1250.50", 7}, Case{"19", 1, "x0 0", "1009", 3}, Case{"5", 1, "บาท", "5", 1}}) {
    field_.setText(c.before);
    field_.setCursorPosition(c.cursor);
    field_.insert(c.pasted);
    EXPECT_EQ(field_.text(), c.after) << c.pasted.toStdString();
    EXPECT_EQ(field_.cursorPosition(), c.cursorAfter) << c.pasted.toStdString();
  }
}

}  // namespace
}  // namespace tamberlo
