/*
 * Checks the editor inside a dictation field, both when the field creates it to suit a keyboard
 * and when the caller hands one in. Text is written and read through the field, whichever kind of
 * editor it holds.
 */
#include "ui/fields/dictation_text_field.hpp"

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/widget_harness.hpp"
#include "ui/fields/committed_digits_field.hpp"

namespace tamberlo {
namespace {

TEST(DictationTextField, SetsUpItsEditorForTheKeyboard) {
  testing::testApplication();
  struct Case {
    DictationKeyboard keyboard;
    Qt::InputMethodHints hints;
    bool multiLine;
  };
  const Case cases[] = {
      {DictationKeyboard::text, Qt::ImhNone, false},
      {DictationKeyboard::decimalNumber, Qt::ImhFormattedNumbersOnly, false},
      {DictationKeyboard::multiline, Qt::ImhMultiLine, true},
  };
  for (const Case& c : cases) {
    DictationTextField field(c.keyboard);
    QWidget* editor = field.editor();
    EXPECT_EQ(editor->inputMethodHints(), c.hints);
    EXPECT_TRUE(editor->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(editor->contextMenuPolicy(), Qt::DefaultContextMenu);
    // The cast gives null for a widget of another class, so one comparison covers the multi-line
    // case and the single-line ones.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(editor) != nullptr, c.multiLine);
    field.setText(QString::fromUtf8("ใบกำกับภาษี"));
    EXPECT_EQ(field.text(), QString::fromUtf8("ใบกำกับภาษี"));
  }
}

TEST(DictationTextField, HoldsTheCallersEditor) {
  testing::testApplication();
  // Created without a parent; the field becomes its parent, so Qt deletes it together with the
  // field.
  auto* digits = new CommittedDigitsField(13);
  DictationTextField field(digits, DictationKeyboard::text);
  EXPECT_EQ(field.editor(), digits);
  EXPECT_EQ(digits->parentWidget(), &field);
  EXPECT_TRUE(digits->testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
}  // namespace tamberlo
