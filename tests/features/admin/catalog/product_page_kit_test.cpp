/*
 * Puts the same input through an editor field set up by makeDecimalField() and a pack field from
 * makePackQtyField(), since both must treat pasted, typed and tapped input alike.
 */
#include "features/admin/catalog/product_page_kit.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "features/admin/stock/pack_qty_field.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// The editor's, the withdrawal's and the pack pages' decimal fields.
class DecimalFieldTest : public ::testing::Test {
 protected:
  QApplication& app_ = testing::testApplication();
};

TEST_F(DecimalFieldTest, WhatIsNoNumberIsRefusedWholeAndATapSelectsAZero) {
  QLineEdit editor;
  makeDecimalField(&editor);
  std::unique_ptr<QLineEdit> pack(makePackQtyField("1"));
  for (QLineEdit* field : {&editor, pack.get()}) {
    field->show();
    field->setFocus();
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhFormattedNumbersOnly) << "the decimal keypad";
    field->setText("7");
    for (const QString pasted : {"฿1,250.50 บาท", "1e308"}) {
      field->selectAll();
      // insert() replaces the selection only if the result is accepted, so a refused paste leaves
      // the 7 in place.
      field->insert(pasted);
      EXPECT_EQ(field->text(), "7") << pasted.toStdString() << ": refused whole, not a number made of its digits";
    }
    field->clear();
    // Keys arrive one at a time, so only the x is refused and the rest makes 2.5.
    QTest::keyClicks(field, "2x.5");
    EXPECT_EQ(field->text(), "2.5");

    field->setText("0");
    field->deselect();
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->selectedText(), "0");
    // Only a field that holds just 0 is selected by a tap; 10 contains a zero but stays
    // unselected.
    field->setText("10");
    field->deselect();
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->selectedText().isEmpty());
  }
}

}  // namespace
}  // namespace tamberlo
