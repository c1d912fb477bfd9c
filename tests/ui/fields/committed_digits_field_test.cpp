/*
 * Feeds a field limited to 13 digits by key clicks, by insertion and by input method events. Typed
 * and inserted text loses its other characters at once, while composed input is left alone until
 * the composition is over.
 */
#include "ui/fields/committed_digits_field.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// One event can carry both parts: the commit string enters the text, while the preedit is still
// being composed and is not part of text().
void inputMethod(QWidget& field, const QString& preedit, const QString& commit) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QApplication::sendEvent(&field, &event);
}

class CommittedDigitsFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field_.show();
    field_.setFocus();
  }
  QApplication& app_ = testing::testApplication();
  CommittedDigitsField field_{13};
};

TEST_F(CommittedDigitsFieldTest, TypedTextKeepsOnlyDigits) {
  QTest::keyClicks(&field_, "12ab-34");
  EXPECT_EQ(field_.text(), "1234");
  EXPECT_EQ(field_.cursorPosition(), 4);
}

TEST_F(CommittedDigitsFieldTest, PastedTaxIdWithDashesKeepsThirteenDigitsAndNoMore) {
  // The limit counts digits, not pasted characters: these 17 characters include four dashes, and
  // all 13 digits survive.
  field_.insert("1-2345-67890-12-3");
  EXPECT_EQ(field_.text(), "1234567890123");
  QTest::keyClicks(&field_, "9");
  EXPECT_EQ(field_.text(), "1234567890123");
}

TEST_F(CommittedDigitsFieldTest, ComposedInputIsFilteredOnlyOnceCommitted) {
  QTest::keyClicks(&field_, "1");
  // Committed text that arrives with a new composition stays as it is...
  inputMethod(field_, QString::fromUtf8("ก"), QString::fromUtf8("ข2"));
  EXPECT_EQ(field_.text(), QString::fromUtf8("1ข2"));
  // ...until the input method has finished composing.
  inputMethod(field_, "", QString::fromUtf8("ค3"));
  // The whole text is filtered, not just the last commit: 1ข2ค3 becomes 123.
  EXPECT_EQ(field_.text(), "123");
}

}  // namespace
}  // namespace tamberlo
