/*
 * Checks the app bar's layout, title and back action, then the back and save buttons on their own.
 * Bars are shown inside a workspace page on the harness's navigator, whose depth tells whether a
 * back press popped the page. Geometry is compared in exact pixels against the window size given
 * to each harness.
 */
#include "ui/app_bar/pos_chrome_app_bar.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/controls/pos_busy_label.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::WidgetHarness;

PosWorkspace* page(PosChromeAppBar* bar) { return new PosWorkspace(bar, new QLabel("เนื้อหา")); }

QAbstractButton* backOf(PosChromeAppBar* bar) { return bar->backButton()->button(); }

TEST(PosChromeAppBar, BackPopsThePageUnlessTheBarHasItsOwnBackAction) {
  WidgetHarness h({800, 600});
  h.mount(new QLabel("หน้าแรก"));
  auto* plain = new PosChromeAppBar("สินค้า");
  h.navigator().push(page(plain));
  h.settle();
  backOf(plain)->click();
  // The mounted home page made the depth 1 and the push 2, so 1 again means the page was popped.
  EXPECT_EQ(h.navigator().depth(), 1);

  int backs = 0;
  PosChromeAppBar::Options options;
  options.onBack = [&backs] { ++backs; };
  auto* own = new PosChromeAppBar("ตั้งค่า", options);
  h.navigator().push(page(own));
  h.settle();
  backOf(own)->click();
  EXPECT_EQ(backs, 1);
  // The home page and this one are both still there: the bar's own callback ran in place of the
  // pop.
  EXPECT_EQ(h.navigator().depth(), 2);
}

TEST(PosChromeAppBar, LongTitleWrapsToTwoLinesThenEllipsis) {
  WidgetHarness h({420, 300});
  PosChromeAppBar::Options centred;
  centred.centerTitle = true;
  auto* bar = new PosChromeAppBar("รายงานสรุปยอดขาย ต้นทุน และกำไรของร้านค้าแยกตามพนักงานและช่องทางชำระเงินประจำเดือน", centred);
  h.mount(page(bar));
  // The bar keeps its one-line height even when the title takes two lines.
  EXPECT_EQ(bar->height(), 64);
  const QStringList lines = bar->titleLabel()->visibleLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(bar->titleLabel()->isElided());
  // U+2026 is the single ellipsis character, not three dots.
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
  h.savePng("app_bar_long_title");
}

TEST(PosChromeAppBar, ActionsSitOnTheRightWithTheirGaps) {
  WidgetHarness h({800, 300});
  auto* none = new PosChromeAppBar("ไม่มีปุ่ม");
  h.mount(page(none));
  // 8 + 44 back + 10, then the title up to the bar's padding.
  EXPECT_EQ(none->titleLabel()->geometry(), QRect(62, 0, 800 - 62 - 8, 64));

  auto* action = new QToolButton;
  action->setIcon(materialIcon("save", Qt::white, 24));
  action->setFixedSize(44, 44);
  PosChromeAppBar::Options options;
  options.actions = {action};
  auto* withAction = new PosChromeAppBar("มีปุ่ม", options);
  h.navigator().push(page(withAction));
  h.settle();
  // QRect's right() is the last pixel inside, so + 1 gives the edge: 734 here, against 792 for the
  // bar without actions. The 58 px between them are the 44 px button and the gaps of 4 and 10.
  EXPECT_EQ(withAction->titleLabel()->geometry().right() + 1, 800 - 8 - 44 - 4 - 10);
  h.savePng("app_bar_with_action");
}

TEST(PosChromeAppBar, KeepsClearOfTheTopInset) {
  WindowMetrics m;
  m.safeInsets = QMarginsF(0, 24, 0, 0);
  WidgetHarness h({800, 300}, m);
  auto* bar = new PosChromeAppBar("สินค้า");
  h.mount(page(bar));
  // The 64 px bar grows by the 24 px inset, and the title starts below it.
  EXPECT_EQ(bar->height(), 88);
  EXPECT_EQ(bar->titleLabel()->geometry().top(), 24);
}

TEST(PosBackButton, PaddedTakes52By56) {
  // No harness is built here; the buttons rely on the application that the harness's test
  // environment creates before the first test.
  PosBackButton padded({}, std::nullopt, true);
  PosBackButton plain;
  EXPECT_EQ(padded.size(), QSize(52, 56));
  EXPECT_EQ(plain.size(), QSize(44, 44));
  EXPECT_EQ(plain.button()->size(), QSize(44, 44));
  EXPECT_EQ(plain.button()->toolTip(), "กลับ");
}

TEST(PosAppBarSaveButton, BusyDisablesAndAnnouncesSaving) {
  WidgetHarness h({400, 200});
  int saves = 0;
  auto* save = h.mount(new PosAppBarSaveButton(
      h.scheduler(), [&saves] { ++saves; }, MaterialIcon("save")));
  EXPECT_TRUE(save->button()->isEnabled());
  EXPECT_EQ(save->button()->text(), "บันทึก");
  EXPECT_GE(save->button()->width(), 88);
  h.click(save->button());
  EXPECT_EQ(saves, 1);

  save->setBusy(true);
  h.settle();
  EXPECT_FALSE(save->button()->isEnabled());
  EXPECT_TRUE(save->busyLabel()->isVisible());
  EXPECT_EQ(save->busyLabel()->label()->text(), "บันทึก");
  // The visible text stays the same while busy, so the accessible name is what tells a screen
  // reader that saving is under way.
  EXPECT_EQ(save->busyLabel()->accessibleName(), "กำลังบันทึก");
  // Spinner movement is measured from here; since time is virtual, the 100 ms step below costs no
  // real wait.
  const int angle = save->busyLabel()->spinner()->angle();
  h.advance(100ms);
  EXPECT_NE(save->busyLabel()->spinner()->angle(), angle) << "the spinner turns on virtual time";
  h.savePng("save_button_busy");
  h.click(save->button());
  // Still the one save from before: the click on the busy button did not reach the callback.
  EXPECT_EQ(saves, 1);

  // Busy is cleared first, so the empty callback is the one reason left for the button to be
  // disabled.
  save->setBusy(false);
  save->setOnPressed({});
  EXPECT_FALSE(save->button()->isEnabled()) << "no callback: disabled";
}

}  // namespace
}  // namespace tamberlo
