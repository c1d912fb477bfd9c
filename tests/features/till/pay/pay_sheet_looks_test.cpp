#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "tests/features/till/pay_sheet_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;

QString sizeName(QSize size) { return QString("%1x%2").arg(size.width()).arg(size.height()); }

QRect inWindow(PaySheetWorld& w, QWidget* widget) {
  return QRect(widget->mapTo(&w.harness.window(), QPoint(0, 0)), widget->size());
}

// The box of what the widget draws that differs from its top-left pixel.
QRect inkBox(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  const QColor ground = image.pixelColor(0, 0);
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) >
          60) {
        box |= QRect(int(x / ratio), int(y / ratio), 1, 1);
      }
    }
  }
  return box;
}

// The sheet at a till's smallest and a full-HD screen, with a member and a
// discount, for review.
class PaySheetLooks : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    w.memberOf("m_1", "สมศรี ใจดี", "0811111111");
    w.cartOf(120);
    w.open();
    w.step(400ms);
  }
  void attach() {
    w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
    w.cart().setCartDiscount(20);
    w.step(400ms);
  }
  PaySheetWorld w{GetParam()};
};

// The member controls stand in one row, all of one height, each border whole.
TEST_P(PaySheetLooks, TheMemberControlsLineUpWithTheirEdgesWhole) {
  w.harness.savePng("pay_looks_plain_" + sizeName(GetParam()));
  std::vector<const char*> row{"pay_member_chip", "pay_print_member_card", "pay_member_join_qr"};
  if (auto* member = w.find<QWidget>("pay_member_button"); member->isVisible()) {
    const QRect join = inWindow(w, w.find<QWidget>("pay_member_join_qr"));
    EXPECT_EQ(inWindow(w, member).top(), join.top());
    EXPECT_EQ(member->height(), join.height());
    EXPECT_EQ(inkBox(member).bottom(), member->height() - 1) << "the bottom border is drawn";
    EXPECT_EQ(member->width(), 168);
  }
  attach();
  w.harness.savePng("pay_looks_member_" + sizeName(GetParam()));
  const QRect first = inWindow(w, w.find<QWidget>(row[0]));
  for (const char* name : row) {
    QWidget* control = w.find<QWidget>(name);
    ASSERT_TRUE(control->isVisible()) << name;
    EXPECT_EQ(inWindow(w, control).top(), first.top()) << name;
    EXPECT_EQ(control->height(), 40) << name;
    if (qobject_cast<QPushButton*>(control)) EXPECT_EQ(inkBox(control).bottom(), control->height() - 1) << name;
  }
}

// The discount's text and its remove icon share one line: the icon sits at
// its button's centre, level with the text.
TEST_P(PaySheetLooks, TheDiscountTextAndItsRemoveIconShareALine) {
  attach();
  auto* clear = w.find<QToolButton>("pay_clear_discount");
  ASSERT_TRUE(clear->isVisible());
  QLabel* text = nullptr;
  for (auto* label : w.find<QWidget>("pay_discount_row")->findChildren<QLabel*>()) {
    if (label->text() == "ส่วนลด 20") text = label;
  }
  ASSERT_TRUE(text);
  const QRect icon = inkBox(clear).translated(inWindow(w, clear).topLeft());
  EXPECT_NEAR(icon.center().y(), inWindow(w, clear).center().y(), 1);
  EXPECT_NEAR(icon.center().x(), inWindow(w, clear).center().x(), 1);
  EXPECT_NEAR(icon.center().y(), inWindow(w, text).center().y(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaySheetLooks, ::testing::Values(QSize(1024, 600), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo
