/*
 * Checks the calculator dialog together with what the customer sees on the second display. Keys
 * typed into the amount field change the figures in the dialog and push snapshots, which the
 * fixture collects in order. A valid amount puts the split on the display, while an invalid or
 * emptied one brings the cart back. Closing has to restore the cart as well, but without a second
 * push when it is already showing.
 */
#include "features/till/tools/thai_help_calculator.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "features/till/tools/thai_help_split.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {
namespace {

// The co-payment calculator opened from the till page's menu over a cart of
// one line, the customer display recorded.
class ThaiHelpCalculatorTest : public ::testing::Test {
 protected:
  // The opener is set before the page is mounted. Listening starts after the cart line is added
  // and a second has passed, so `shown` holds what the calculator causes and not the pushes of the
  // setup.
  explicit ThaiHelpCalculatorTest(QSize size = {1280, 720}) : world(size) {
    world.moreOpeners = [](TillPageOpeners& o) {
      o.thaiHelpCalculator = [](QWidget* context, ThaiHelpCallbacks callbacks) {
        return showThaiHelpCalculator(context, std::move(callbacks));
      };
    };
    world.stock({tillProduct("p_rice", "ข้าวสาร", 50)});
    world.mount();
    world.cart().addProduct(tillProduct("p_rice", "ข้าวสาร", 50));
    world.advance(1000);
    watch = world.hub.customerDisplayBridgeProvider().snapshots().listen(
        [this](const CustomerDisplaySnapshot& s) { shown.push_back(s); });
  }

  void open() {
    // The future is kept so that a test can check that closing the dialog completes it.
    closed = world.page->openThaiHelpCalculator();
    world.harness.settle();
    ASSERT_NE(dialog(), nullptr);
  }
  ThaiHelpCalculator* dialog() { return world.harness.window().findChild<ThaiHelpCalculator*>("thai_help_calculator"); }
  QLineEdit* field() { return dialog()->amountField(); }
  QString figure(const char* name) { return dialog()->findChild<QLabel*>(name)->text(); }
  void type(const QString& text) {
    QTest::keyClicks(field(), text);
    world.harness.settle();
  }
  void empty() {
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    world.harness.settle();
  }

  TillPageWorld world;
  std::vector<CustomerDisplaySnapshot> shown;
  Subscription watch;
  Future<void> closed;
};

TEST_F(ThaiHelpCalculatorTest, EachValidAmountShowsTheSplitAndClearingPutsTheCartBack) {
  open();
  EXPECT_EQ(figure("thai_help_top_up"), "—");
  EXPECT_EQ(figure("thai_help_error"), "");

  type("1,00");  // the comma cannot be typed
  EXPECT_EQ(field()->text(), "100");
  // The typed 100 baht is the government's 60 percent. The customer's 40 percent is two thirds of
  // it, 66.67, and both together make 166.67.
  EXPECT_EQ(figure("thai_help_top_up"), "฿66.67");
  EXPECT_EQ(figure("thai_help_card_total"), "฿166.67");
  EXPECT_EQ(figure("thai_help_government"), "฿100");
  EXPECT_EQ(figure("thai_help_customer"), "฿66.67");
  EXPECT_EQ(figure("thai_help_total"), "฿166.67");
  // One snapshot for each accepted digit, for 1, 10 and 100 baht. The refused comma pushes
  // nothing.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::calculator);
  EXPECT_EQ(shown.back().qrChannelId, "thai_help_6040");
  EXPECT_EQ(shown.back().message, thaiHelpDisplayMessage(10000));
  EXPECT_EQ(shown.back().lines.size(), 1u);

  // Appended to the 100 already there. The text is valid up to 100.23, and the third decimal turns
  // it into an error and takes the split off the display.
  type(".234");
  EXPECT_EQ(figure("thai_help_error"), "ใส่ยอดตั้งแต่ 0 ทศนิยมไม่เกิน 2 ตำแหน่ง");
  EXPECT_EQ(figure("thai_help_total"), "—");
  world.harness.savePng("thai_help_calculator_error");
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::cart);
  EXPECT_DOUBLE_EQ(shown.back().totalHint, world.cart().state().displayTotal());
  EXPECT_EQ(shown.back().lines.size(), 1u);

  empty();
  // An empty field has no amount either, but it is not reported as an error.
  EXPECT_EQ(figure("thai_help_error"), "");
  type("1500");
  EXPECT_EQ(figure("thai_help_government"), "฿1,500");
  EXPECT_EQ(figure("thai_help_customer"), "฿1,000");
  EXPECT_EQ(shown.back().message, thaiHelpDisplayMessage(150000));

  const size_t before = shown.size();
  world.harness.click(dialog()->findChild<QWidget*>("thai_help_close"));
  world.harness.settle();
  EXPECT_TRUE(closed.isDone());
  // The split for 1,500 was still showing, so closing pushes exactly one snapshot, the cart.
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::cart);
}

TEST_F(ThaiHelpCalculatorTest, ClosingPushesNothingOnceTheDisplayLeftTheSplit) {
  open();
  // A trailing dot is accepted as 12 baht, so the split stays up while decimals are being typed.
  type("12.");
  EXPECT_EQ(figure("thai_help_government"), "฿12");
  QTest::mouseClick(field(), Qt::LeftButton);
  // A click selects the whole text, so the next key replaces the old amount.
  EXPECT_EQ(field()->selectedText(), "12.");
  empty();
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::cart);
  const size_t before = shown.size();
  world.harness.navigator().pop();
  world.harness.settle();
  EXPECT_TRUE(closed.isDone());
  // Emptying the field has already brought the cart back, so closing must not send it again.
  EXPECT_EQ(shown.size(), before);
}

// The parameter is the window height; the width stays 1280.
class ThaiHelpCalculatorScreensTest : public ThaiHelpCalculatorTest, public ::testing::WithParamInterface<int> {
 protected:
  ThaiHelpCalculatorScreensTest() : ThaiHelpCalculatorTest({1280, GetParam()}) {}
};

TEST_P(ThaiHelpCalculatorScreensTest, FitsTheScreenWithTheFiguresShown) {
  open();
  type("1500");
  EXPECT_LE(dialog()->width(), 420);
  EXPECT_GE(dialog()->geometry().top(), 0);
  // The dialog may not reach below the window, even at a height of 700.
  EXPECT_LE(dialog()->geometry().bottom(), GetParam());
  world.harness.savePng(QString("thai_help_calculator_%1").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Heights, ThaiHelpCalculatorScreensTest, ::testing::Values(800, 700));

}  // namespace
}  // namespace tamberlo::testing
