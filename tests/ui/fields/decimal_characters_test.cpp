/*
 * Covers two ways of keeping a line edit to digits and points. One drops the characters that do
 * not belong and keeps the rest of the edit; the other turns the edit down whole, restores the
 * earlier text and calls back. Each has a fixture around a plain QLineEdit, driven by key clicks
 * and by insert.
 */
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
  // The sign and the exponent are dropped, not interpreted, so the result is 32 and not -300.
  EXPECT_EQ(decimalCharactersOf("-3e2"), "32");
  EXPECT_EQ(decimalCharactersOf("๑๒"), "") << "Thai digits are not kept";
  EXPECT_EQ(decimalCharactersOf(""), "");
}

class DecimalFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached first, because Qt calls the slots of a signal in the order they were connected and
    // the recording handler must read text that is already filtered.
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
  // The cursor ends behind the kept part of the paste: "x0 0" inserted at 1 in "19" keeps 00,
  // which gives 1009 and a cursor at 1 + 2 = 3.
  for (const Case& c :
       {Case{"", 0, "฿1,250.50", "1250.50", 7}, Case{"19", 1, "x0 0", "1009", 3}, Case{"5", 1, "บาท", "5", 1}}) {
    field_.setText(c.before);
    field_.setCursorPosition(c.cursor);
    field_.insert(c.pasted);
    EXPECT_EQ(field_.text(), c.after) << c.pasted.toStdString();
    EXPECT_EQ(field_.cursorPosition(), c.cursorAfter) << c.pasted.toStdString();
  }
}

class RefusingDecimalFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    refuseNonDecimalText(&field_, [this] { ++refusals_; });
    field_.show();
    field_.setFocus();
  }
  QApplication& app_ = testing::testApplication();
  QLineEdit field_;
  int refusals_ = 0;
};

TEST_F(RefusingDecimalFieldTest, WhatIsNoNumberIsRefusedWithAWord) {
  struct Case {
    QString typed;
    QString kept;
    int refusals;
  };
  // Each key is an edit of its own, so a refused one is left out and the next still lands: "1,2"
  // ends as 12 with one refusal. A second point is not refused.
  for (const Case& c : {Case{"12.5", "12.5", 0}, Case{"1e", "1", 1}, Case{"-3", "3", 1}, Case{"1.2.", "1.2.", 0},
                        Case{"1,2", "12", 1}}) {
    field_.clear();
    refusals_ = 0;
    QTest::keyClicks(&field_, c.typed);
    EXPECT_EQ(field_.text(), c.kept) << c.typed.toStdString();
    EXPECT_EQ(refusals_, c.refusals) << c.typed.toStdString();
  }
}

TEST_F(RefusingDecimalFieldTest, APasteThatIsNoNumberLeavesTheTextAsItWas) {
  for (const QString pasted : {"1e308", "1,250", "฿7", " 5"}) {
    field_.setText("7");
    field_.setCursorPosition(1);
    refusals_ = 0;
    // An insert is a single edit, so it is refused as a whole and counted once, however many of
    // its characters do not fit.
    field_.insert(pasted);
    EXPECT_EQ(field_.text(), "7") << pasted.toStdString() << ": not 71308 or the like";
    EXPECT_EQ(refusals_, 1) << pasted.toStdString();
  }
  field_.insert(".25");
  EXPECT_EQ(field_.text(), "7.25");
  // The counter was last reset before the final refused paste, so it still reads 1: the accepted
  // one added nothing.
  EXPECT_EQ(refusals_, 1);
}

}  // namespace
}  // namespace tamberlo
