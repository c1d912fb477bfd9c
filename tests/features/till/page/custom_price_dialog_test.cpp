/*
 * Drives the custom price dialog on a mounted till page. The fixture opens it from the till's own
 * button, the tests type, tab and click in it, and the outcome is read from the cart or from the
 * till's notice. One world serves a whole test, so settings, page and cart carry over from one
 * opening to the next, and a dialog is closed before another is opened. Two tests take another
 * path: one builds the VAT selector alone, the other calls the dialog function directly to save
 * pictures at two sizes.
 */
#include "features/till/page/custom_price_dialog.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>

#include "features/till/page/custom_price_vat_selector.hpp"
#include "tests/features/till/till_page_world.hpp"

namespace tamberlo::testing {
namespace {

class CustomPriceDialogTest : public ::testing::Test {
 protected:
  CustomPriceDialogTest() {
    // Set before the first mount, so that the till's button leads to the real dialog.
    world.moreOpeners = [](TillPageOpeners& o) { o.customPrice = showCustomPriceDialog; };
  }

  void open(double percent) {
    // The percent goes into the settings before the click, because the cost field of the dialog
    // that opens next is filled from it.
    world.hub.shopSettingsProvider.set(world.hub.shopSettingsProvider.value().copyWith({.approxCostPercent = percent}));
    // Only the first call mounts. A second `open()` in the same test works on the same page and
    // cart.
    if (!world.page) world.mount();
    world.harness.click(find("custom_price_button"));
    world.harness.settle();
  }
  template <class W = QWidget>
  W* find(const char* name) {
    // Gives null when no child has that name and type. The tests use this to see that the dialog
    // has closed.
    return world.harness.window().findChild<W*>(name);
  }
  QLineEdit* field(const char* name) { return find<QLineEdit>(name); }
  CustomPriceVatOption* option(const char* key) { return find<CustomPriceVatOption>(key); }
  // Returns a copy, so `lines()[0]` is valid only until the end of its statement.
  std::vector<CartLine> lines() { return world.cart().state().lines; }

  TillPageWorld world;
};

TEST_F(CustomPriceDialogTest, OpensWithTheShopsPercentAndAddsTheUntouchedEntries) {
  struct Case {
    double percent;
    const char* shown;
  };
  // A whole percent is shown without decimals, 60 as "60", while 62.5 keeps its fraction.
  for (const Case& c : {Case{60, "60"}, Case{62.5, "62.5"}}) {
    open(c.percent);
    ASSERT_NE(find("custom_price_dialog"), nullptr);
    EXPECT_EQ(field("custom_price_cost")->text(), c.shown);
    EXPECT_EQ(field("custom_price_name")->text(), "สินค้ากำหนดราคา");
    EXPECT_TRUE(field("custom_price_price")->text().isEmpty());
    EXPECT_TRUE(field("custom_price_price")->hasFocus());
    EXPECT_TRUE(option("custom_price_vat_yes")->isChecked());
    EXPECT_FALSE(option("custom_price_vat_no")->isChecked());
    // Read while the dialog is open; the pointer must not be used after the add button has closed
    // it.
    auto* dialog = find<CustomPriceDialog>("custom_price_content");
    const CustomPriceInput input = dialog->input();
    EXPECT_EQ(input.name, "สินค้ากำหนดราคา");
    EXPECT_EQ(input.price, "");
    EXPECT_EQ(input.costPercent, c.shown);
    EXPECT_TRUE(input.hasVat);
    world.harness.click(find("custom_price_add"));
    world.harness.settle();
    EXPECT_EQ(find("custom_price_dialog"), nullptr);
    // The till refuses an empty price.
    EXPECT_EQ(world.noticeText(), "กรุณาใส่ราคาที่ถูกต้อง");
    EXPECT_TRUE(lines().empty());
    // Gives the notice time to go, since the next round expects the same text and must not match
    // the old one.
    world.advance(5000);
  }
}

TEST_F(CustomPriceDialogTest, KeyboardOnlyAddsALineWithoutVat) {
  open(80);
  QTest::keyClicks(field("custom_price_price"), "1,250");
  // The price field takes any characters; the till reads it.
  EXPECT_EQ(field("custom_price_price")->text(), "1,250");
  // The key goes to whichever widget has the focus, so the steps depend on each other: price,
  // cost, the VAT option, then the one without VAT.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), field("custom_price_cost"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), option("custom_price_vat_yes"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), option("custom_price_vat_no"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(option("custom_price_vat_no")->isChecked());
  EXPECT_FALSE(option("custom_price_vat_yes")->isChecked());
  // Enter and a held key's repeats act as a tap too.
  QTest::keyClick(option("custom_price_vat_yes"), Qt::Key_Return);
  EXPECT_TRUE(option("custom_price_vat_yes")->isChecked());
  // `QTest::keyClick` sends a fresh press and release, so a held key needs an event built by hand;
  // the last argument marks it as a repeat.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(option("custom_price_vat_no"), &repeat);
  EXPECT_TRUE(option("custom_price_vat_no")->isChecked());
  world.harness.savePng("custom_price_1280x720");

  world.harness.click(find("custom_price_add"));
  world.harness.settle();
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].name, "สินค้ากำหนดราคา");
  // The comma is read as a thousands mark: "1,250" becomes 1250.
  EXPECT_DOUBLE_EQ(lines()[0].unitPrice, 1250);
  // The repeated Space chose the option without VAT last, and that choice reaches the cart line
  // the other way round, as an exemption.
  EXPECT_TRUE(lines()[0].vatExempt);
}

TEST_F(CustomPriceDialogTest, ATapSelectsAZeroCostAndCancelAddsNothing) {
  open(0);
  QLineEdit* cost = field("custom_price_cost");
  EXPECT_EQ(cost->text(), "0");
  // Clicks near the left edge at half height, inside the field itself.
  QTest::mouseClick(cost, Qt::LeftButton, {}, QPoint(4, cost->height() / 2));
  EXPECT_EQ(cost->selectedText(), "0");
  world.harness.click(find("custom_price_cancel"));
  world.harness.settle();
  open(60);
  cost = field("custom_price_cost");
  QTest::mouseClick(cost, Qt::LeftButton, {}, QPoint(4, cost->height() / 2));
  // Only "0" is selected by a tap. With "60" nothing is selected, so typed digits would join the
  // text instead of replacing it.
  EXPECT_TRUE(cost->selectedText().isEmpty());
  world.harness.click(find("custom_price_cancel"));
  world.harness.settle();
  EXPECT_EQ(find("custom_price_dialog"), nullptr);
  EXPECT_TRUE(lines().empty());
}

TEST_F(CustomPriceDialogTest, TheVatOptionsAreAnnouncedAsButtonsWithTheirSelection) {
  // Needs neither page nor dialog. `false` starts it on the option without VAT, which the checked
  // states below confirm.
  CustomPriceVatSelector selector(false, {});
  QAccessibleInterface* no = QAccessible::queryAccessibleInterface(selector.findChild<QWidget*>("custom_price_vat_no"));
  QAccessibleInterface* yes =
      QAccessible::queryAccessibleInterface(selector.findChild<QWidget*>("custom_price_vat_yes"));
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->role(), QAccessible::Button);
  EXPECT_TRUE(no->state().checkable);
  EXPECT_TRUE(no->state().checked);
  EXPECT_FALSE(yes->state().checked);
  EXPECT_EQ(yes->text(QAccessible::Name), "มี VAT");
}

TEST_F(CustomPriceDialogTest, TheDialogAtPhoneAndDesktopSizes) {
  world.mount();
  for (const QSize size : {QSize(390, 844), QSize(1920, 1080)}) {
    world.harness.resize(size);
    world.harness.settle();
    // As the search row's button does; a phone lays the row out otherwise.
    Future<std::optional<CustomPriceInput>> shown = showCustomPriceDialog(world.page, 62.5);
    world.harness.settle();
    // The size goes into the name, as in custom_price_390x844, so the second picture does not
    // overwrite the first.
    world.harness.savePng(QString("custom_price_%1x%2").arg(size.width()).arg(size.height()));
    world.harness.click(find("custom_price_cancel"));
    world.harness.settle();
  }
}

}  // namespace
}  // namespace tamberlo::testing
