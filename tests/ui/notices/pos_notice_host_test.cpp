/*
 * Drives the notice host inside a test window and checks which card is shown, for how long, how
 * large and in what colour. Time moves when a test calls advance(), so durations are checked to
 * the millisecond without waiting. The host shows one notice at a time and a new one takes the old
 * one's place, while the fallback presenter keeps a queue. The last two tests cover how a widget
 * finds its messenger and what that messenger does once its host is gone.
 */
#include "ui/notices/pos_notice_host.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/shell_errors.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/snack_bar_presenter.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::WidgetHarness;

// An empty string stands for no card, so a failed comparison prints text instead of reading
// through a null pointer.
QString shownText(PosNoticeHost& host) {
  return host.currentCard() ? host.currentCard()->content()->text() : QString();
}

TEST(PosNoticeHost, ANewNoticeReplacesTheShownOneAndStaysItsOwnTime) {
  WidgetHarness h({800, 600});
  h.notices().showSnackBar(SnackBar::plain("บันทึกแล้ว"));
  h.advance(900ms);
  h.notices().showSnackBar(SnackBar::plain("ลบแล้ว"));
  EXPECT_EQ(shownText(h.notices()), "ลบแล้ว");
  h.settle();
  EXPECT_EQ(h.notices().findChildren<PosNoticeCard*>().size(), 1);
  // If the first notice's timer were still running it would end here, at 0.9 + 3.1 = 4 s, and take
  // the second notice down with it.
  h.advance(3100ms);  // 4 s after the first notice, 3.1 s after the second
  EXPECT_EQ(shownText(h.notices()), "ลบแล้ว");
  h.savePng("notice_top_centre");
  // 3.1 + 0.9 = 4 s for the second notice, which is the default time.
  h.advance(900ms);
  EXPECT_EQ(h.notices().currentCard(), nullptr);
}

TEST(PosNoticeHost, OwnDurationAndTheSameTextTwiceAreTwoNotices) {
  WidgetHarness h({800, 600});
  h.notices().showSnackBar(SnackBar::plain("ซ้ำ", 1s));
  // The serial grows by one for each notice, which tells two notices apart even when their texts
  // are equal.
  const int first = h.notices().serial();
  PosNoticeCard* firstCard = h.notices().currentCard();
  h.notices().showSnackBar(SnackBar::plain("ซ้ำ", 1s));
  EXPECT_EQ(h.notices().serial(), first + 1);
  EXPECT_NE(h.notices().currentCard(), firstCard);
  // The two advances meet exactly at the notice's own 1 s: still shown at 999 ms, gone at 1000 ms.
  h.advance(999ms);
  EXPECT_NE(h.notices().currentCard(), nullptr);
  h.advance(1ms);
  EXPECT_EQ(h.notices().currentCard(), nullptr);
}

TEST(PosNoticeHost, CloseButtonAndActionHideTheNotice) {
  WidgetHarness h({800, 600});
  h.notices().showSnackBar(SnackBar::plain("ยกเลิกบิลแล้ว"));
  PosNoticeCard* card = h.notices().currentCard();
  EXPECT_EQ(card->closeButton()->toolTip(), "ปิดแจ้งเตือน");
  EXPECT_GE(card->closeButton()->minimumWidth(), 48);
  // A plain notice has no action, so the card gives null for its button.
  EXPECT_EQ(card->actionButton(), nullptr);
  h.click(card->closeButton());
  EXPECT_EQ(h.notices().currentCard(), nullptr);

  bool noticeGoneWhenUndone = false;
  SnackBar undo = SnackBar::plain("ลบสินค้าแล้ว");
  // The callback records whether the card had already gone when it ran. The host has to hide the
  // notice first and call the action second, or a notice shown by the action would be hidden
  // straight away.
  undo.action = SnackBarAction{"Undo", [&] { noticeGoneWhenUndone = h.notices().currentCard() == nullptr; }};
  h.notices().showSnackBar(undo);
  QPushButton* action = h.notices().currentCard()->actionButton();
  ASSERT_NE(action, nullptr);
  // The label "Undo" is shown in Thai on the button.
  EXPECT_EQ(action->text(), "เลิกทำ");
  h.savePng("notice_with_undo");
  h.click(action);
  EXPECT_TRUE(noticeGoneWhenUndone);
}

TEST(PosNoticeHost, WithAccessibleNavigationAnActionNoticeStaysUntilClosed) {
  WindowMetrics m;
  m.accessibleNavigation = true;
  WidgetHarness h({800, 600}, m);
  SnackBar undo = SnackBar::plain("ลบแล้ว");
  undo.action = SnackBarAction{"เลิกทำ", [] {}};
  h.notices().showSnackBar(undo);
  // A minute is far past the default 4 s, so the notice is held by its action and not by a longer
  // timer.
  h.advance(60s);
  EXPECT_NE(h.notices().currentCard(), nullptr);
  // The held notice gives way to a new one, and the new one has no action, so it leaves after the
  // usual 4 s even with accessible navigation on.
  h.notices().showSnackBar(SnackBar::plain("บันทึกแล้ว"));
  h.advance(4s);
  EXPECT_EQ(h.notices().currentCard(), nullptr);
}

TEST(PosNoticeHost, HideWithNothingShownStillCancelsTheTimer) {
  WidgetHarness h({800, 600});
  h.notices().showSnackBar(SnackBar::plain("หนึ่ง"));
  h.notices().hideCurrentSnackBar();
  // The second call finds no card. Neither call may leave a timer behind, which the scheduler's
  // pending count of zero shows.
  h.notices().hideCurrentSnackBar();
  EXPECT_EQ(h.notices().currentCard(), nullptr);
  EXPECT_EQ(h.scheduler().pending(), 0u);
}

TEST(PosNoticeHost, CardColourIsTheNoticesOwnElseTheThemes) {
  WidgetHarness h({800, 600});
  h.notices().showSnackBar(SnackBar::plain("ค่าเริ่มต้น"));
  // The value is alpha first: 0xF2 for a slightly see-through card, then red 0x20, green 0x24 and
  // blue 0x2A.
  EXPECT_EQ(h.notices().currentCard()->background().rgba(), 0xF220242Au);
  SnackBar green = SnackBar::plain("สีของตัวเอง");
  green.background = QColor(0x2E, 0x7D, 0x32);
  h.notices().showSnackBar(green);
  EXPECT_EQ(h.notices().currentCard()->background(), QColor(0x2E, 0x7D, 0x32));
  h.notices().showSnackBar(frostedSnackBar("ซิงก์ข้อมูลเรียบร้อย"));
  EXPECT_TRUE(h.notices().currentCard()->isFrosted());
  h.savePng("notice_frosted");
  // The frosted notice brings its own shorter time of 3 s.
  h.advance(3s);
  EXPECT_EQ(h.notices().currentCard(), nullptr);
}

TEST(PosNoticeHost, SizedByTheWindow) {
  // Worked cases: 60 − 24 = 36 is raised to 48, 100 − 24 = 76 stays, 3000 − 24 = 2976 is cut to
  // 480, and 400 − 24 = 376 stays. The width is the window less 24, at most 560, so 320 gives 296.
  struct Case {
    QSize window;
    int maxWidth, maxHeight;
  };
  // The height rule: window − keyboard − top inset − 24, within 48..480.
  for (const Case& c : {Case{{320, 60}, 296, 48}, Case{{320, 100}, 296, 76}, Case{{1920, 3000}, 560, 480},
                        Case{{600, 400}, 560, 376}}) {
    WidgetHarness h(c.window);
    EXPECT_EQ(h.notices().maxCardWidth(), c.maxWidth);
    EXPECT_EQ(h.notices().maxCardHeight(), c.maxHeight);
    // Sixty repeats make the text long enough to press against both limits.
    h.notices().showSnackBar(SnackBar::plain(QString("ข้อความยาวมาก ").repeated(60)));
    const QRect card = h.notices().currentCard()->geometry();
    EXPECT_EQ(card.top(), 12);
    EXPECT_LE(card.width(), c.maxWidth);
    EXPECT_LE(card.height(), c.maxHeight);
    // Halving the width in whole pixels on both sides keeps the centre comparison exact for these
    // window sizes.
    EXPECT_EQ(card.left() + card.width() / 2, c.window.width() / 2);
  }
}

TEST(PosNoticeHost, KeyboardAndSafeInsetsShrinkTheCard) {
  WindowMetrics m;
  m.keyboardInset = 300;
  m.safeInsets = QMarginsF(0, 30, 0, 0);
  WidgetHarness h({800, 600}, m);
  // The keyboard and the top inset both come off the height: 600 − 300 − 30 − 24 = 246.
  EXPECT_EQ(h.notices().maxCardHeight(), 600 - 300 - 30 - 24);
  h.notices().showSnackBar(SnackBar::plain("บันทึกแล้ว"));
  // The 12 pixel gap is counted from below the safe inset: 30 + 12 = 42.
  EXPECT_EQ(h.notices().currentCard()->geometry().top(), 42);
}

TEST(PosNotice, FindsTheHostOrTheFallbackPresenter) {
  WidgetHarness h({800, 600});
  auto* page = h.mount(new QWidget);
  auto messenger = PosNotice::of(page);
  messenger->showSnackBar(SnackBar::plain("จากหน้า"));
  EXPECT_EQ(shownText(h.notices()), "จากหน้า");

  QWidget lonely;
  // With neither host nor presenter above the widget, maybeOf() answers null while of() throws.
  EXPECT_EQ(PosNotice::maybeOf(&lonely), nullptr);
  try {
    PosNotice::of(&lonely);
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No notice host or messenger");
  }

  // A window without a host (the customer display) queues on its presenter.
  QWidget display;
  display.resize(400, 300);
  SnackBarPresenter* presenter = SnackBarPresenter::install(&display, h.scheduler());
  auto* child = new QWidget(&display);
  auto fallback = PosNotice::of(child);
  // Both are sent at once. The second waits its turn instead of replacing the first, and appears
  // when the first one's second is over.
  fallback->showSnackBar(SnackBar::plain("หนึ่ง", 1s));
  fallback->showSnackBar(SnackBar::plain("สอง", 1s));
  EXPECT_EQ(presenter->currentCard()->content()->text(), "หนึ่ง");
  EXPECT_EQ(presenter->currentCard()->width(), 320);
  h.advance(1s);
  EXPECT_EQ(presenter->currentCard()->content()->text(), "สอง");
}

TEST(PosNotice, AMessengerTakenBeforeTheHostWentAwayDoesNothing) {
  std::shared_ptr<PosNoticeMessenger> messenger;
  {
    // The inner block destroys the window and its host while the messenger lives on outside.
    WidgetHarness h({800, 600});
    messenger = PosNotice::maybeOf(h.mount(new QWidget));
  }
  // There is nothing left to inspect, so the test passes when both calls return without touching
  // the destroyed host.
  messenger->showSnackBar(SnackBar::plain("หลังปิด"));
  messenger->hideCurrentSnackBar();
}

}  // namespace
}  // namespace tamberlo
