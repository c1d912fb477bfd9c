/*
 * Checks the navigator's stack of routes: results, guards, dialogs, the hub around workspace
 * pages, the page openers and clean-up. pushFor() and the openers return a future for the route's
 * result. A pop shortens the stack at once, but the future completes on a later scheduler turn, so
 * tests settle the harness before they read it. The last test runs a bare navigator on a
 * ManualScheduler, so that it can destroy the navigator while such work is still waiting.
 */
#include "ui/navigation/pos_navigator.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/frames/pos_embedded_workspace.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// A guard whose answer a test can switch through allow while it stays attached to the route;
// refused counts how often it was told of a refusal.
class Refuse : public PopGuard {
 public:
  bool canPop() const override { return allow; }
  void onPopRefused() override { ++refused; }
  bool allow = false;
  int refused = 0;
};

// Builds the kind of page that the navigator puts inside the hub, unlike the bare labels used
// elsewhere.
PosWorkspace* workspace(const QString& title) {
  return new PosWorkspace(new PosChromeAppBar(title), new QLabel(title));
}

TEST(PosNavigator, PushAndPopDeliverTheResultOnALaterTurn) {
  WidgetHarness h({800, 600});
  auto* first = h.mount(new QLabel("แรก"));
  auto* second = new QLabel("สอง");
  auto result = h.navigator().pushFor<int>(second);
  h.settle();
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(PosNavigator::routeOf(second), h.navigator().top());
  h.navigator().pop(42);
  EXPECT_FALSE(result.isDone()) << "never inside the pop call";
  h.settle();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), 42);
  EXPECT_TRUE(first->isVisible());

  auto none = h.navigator().pushFor<int>(new QLabel("สาม"));
  h.navigator().pop();
  h.settle();
  // A pop without a value still completes the future, with an empty optional, so a waiting caller
  // is not left hanging.
  EXPECT_FALSE(none.get().has_value());
}

TEST(PosNavigator, MaybePopAsksTheGuardsAndNeverPopsTheLastRoute) {
  WidgetHarness h({800, 600});
  h.mount(new QLabel("แรก"));
  // Only the first route is on the stack, so this is refused without a guard.
  EXPECT_FALSE(h.navigator().maybePop());
  PosRoute* route = h.navigator().push(new QLabel("สอง"));
  Refuse guard;
  route->addPopGuard(&guard);
  EXPECT_FALSE(h.navigator().maybePop());
  EXPECT_EQ(guard.refused, 1);
  EXPECT_EQ(h.navigator().depth(), 2);
  // The same guard stays attached and now agrees, which shows that its answer is asked for again
  // on each attempt.
  guard.allow = true;
  EXPECT_TRUE(h.navigator().maybePop());
  EXPECT_EQ(h.navigator().depth(), 1);
}

TEST(PosNavigator, DialogSitsOnABarrierThatATapOutsideDismisses) {
  WidgetHarness h({800, 600});
  auto* page = h.mount(new QLabel("หน้า"));
  auto* dialog = new QLabel("กล่อง");
  dialog->setMinimumSize(200, 100);
  auto result = showFormDialog<int>(page, [dialog] { return dialog; });
  h.settle();
  EXPECT_TRUE(page->isVisible()) << "the page stays under a dialog";
  EXPECT_EQ(dialog->geometry().center(), QRect(0, 0, 800, 600).center());
  // The dialog's parent is the barrier. The point 10, 10 is far from the dialog centred in the 800
  // × 600 window, so the click lands outside it.
  QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(10, 10));
  // The stack is already shorter inside the click, although the result comes only when the
  // scheduler runs.
  EXPECT_EQ(h.navigator().depth(), 1);
  h.scheduler().runUntilIdle();  // the result, then the route leaves the screen
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(result.get().has_value());
}

TEST(PosNavigator, FormDialogCompletesOnlyAfterTheDialogLeftTheScreen) {
  WidgetHarness h({800, 600});
  auto* page = h.mount(new QLabel("หน้า"));
  auto result = showFormDialog<QString>(page, [] { return new QLabel("กล่อง"); });
  // Taken before the pop, since top() is a different route afterwards.
  PosRoute* route = h.navigator().top();
  h.navigator().pop(QString("ตกลง"));
  h.scheduler().microtask([] {});
  // Starts false so that the test also fails if the callback never runs. The callback records
  // whether the form's result was still pending when the route finished.
  bool finishedFirst = false;
  route->finished().then([&] { finishedFirst = !result.isDone(); });
  h.settle();
  EXPECT_TRUE(finishedFirst);
  EXPECT_EQ(result.get(), "ตกลง");
}

TEST(PosNavigator, WorkspacePagesShowInsideTheHubOnce) {
  WidgetHarness h({1000, 700});
  int hubs = 0;
  // Stands in for the admin hub: it puts the given page in an embedded pane and returns the outer
  // frame, counting each call.
  auto hub = [&hubs](QWidget* detail) {
    ++hubs;
    auto* frame = new QWidget;
    frame->setObjectName("admin_hub");
    auto* embedded = new PosEmbeddedWorkspace(detail, frame);
    embedded->setGeometry(300, 0, 700, 700);
    return frame;
  };
  h.navigator().setWorkspaceHub(hub);
  h.mount(new QLabel("ขายสินค้า"));
  PosWorkspace* page = workspace("รายงาน");
  h.navigator().push(page);
  h.settle();
  EXPECT_EQ(hubs, 1);
  EXPECT_TRUE(PosEmbeddedWorkspace::active(page));
  // The route holds the hub's frame and not the page that was pushed; the page sits inside it.
  EXPECT_EQ(h.navigator().top()->content()->objectName(), "admin_hub");

  // A navigator inside the hub's pane does not nest a second hub.
  auto* inner = new PosNavigator(h.scheduler());
  inner->setWorkspaceHub(hub);
  // Placing the inner navigator in an embedded workspace is what marks its pages as already inside
  // a hub, even though it has the same hub function set.
  auto* pane = new PosEmbeddedWorkspace(inner);
  h.navigator().push(pane);
  inner->push(workspace("สินค้า"));
  EXPECT_EQ(hubs, 1);
  // Pages that are not workspaces never get the hub.
  h.navigator().push(new QLabel("ฟอร์ม"));
  EXPECT_EQ(hubs, 1);
}

TEST(PosNavigator, OpenersPushTheirFramesAndFailWithoutANavigator) {
  WidgetHarness h({800, 600});
  auto* page = h.mount(new QLabel("หน้า"));
  QWidget* built = nullptr;
  PosNavigator* seenNavigator = nullptr;
  // The builder receives a widget from which the navigator can already be found, so code inside
  // the page can open further pages.
  auto picked = showPosSelectionPage<QString>(page, "เลือกเครื่องพิมพ์", [&](QWidget* pageContext) {
    seenNavigator = PosNavigator::of(pageContext);
    built = new QLabel("รายการ");
    return built;
  });
  h.settle();
  EXPECT_EQ(seenNavigator, &h.navigator());
  EXPECT_EQ(PosNavigator::routeOf(built), h.navigator().top());
  h.navigator().pop(QString("Epson"));
  h.settle();
  EXPECT_EQ(picked.get(), "Epson");

  auto full = pushPosFullScreen<int>(page, "ตั้งค่า", new QLabel("เนื้อหา"));
  // The opener wraps the plain label in a workspace frame, so the route's content is that frame
  // and not the label.
  EXPECT_NE(qobject_cast<PosWorkspace*>(h.navigator().top()->content()), nullptr);
  h.navigator().pop();
  h.settle();
  EXPECT_FALSE(full.get().has_value());

  QWidget outside;
  // This widget is in no navigator. The failure comes back through the future, which already holds
  // the error when the opener returns.
  auto failed = pushPosForm<int>(&outside, "ฟอร์ม", new QLabel("x"));
  EXPECT_TRUE(failed.hasError());
}

// A route replaced, removed or popped is the navigator's until its clean-up
// task runs. When the navigator goes first (the window closing as the
// program ends, before the loop turns again) it frees them, and the tasks
// left behind touch nothing.
TEST(PosNavigator, RetiredRoutesGoWithTheNavigatorWhenTheLoopDidNotRunTheirCleanUp) {
  // There is no harness in this test, and the labels below need Qt's application object.
  testing::testApplication();
  ManualScheduler scheduler;
  auto navigator = std::make_unique<PosNavigator>(scheduler);
  PosRoute* login = navigator->push(new QLabel("เข้าสู่ระบบ"));
  // A QPointer turns null when its object is destroyed, so the test can tell that a route was
  // freed without touching it.
  const QPointer<PosRoute> replaced(login);
  navigator->replace(login, new QLabel("กำลังโหลด"));
  const QPointer<PosRoute> removed(navigator->push(new QLabel("ป้ายเตือน"), RouteKind::popup));
  navigator->remove(removed);
  const QPointer<PosRoute> popped(navigator->push(new QLabel("กล่อง"), RouteKind::dialog));
  // The three routes leave in three ways, by replace, remove and pop, and each has its clean-up
  // still queued because the scheduler has not run.
  navigator->pop(7);
  ASSERT_TRUE(replaced && removed && popped) << "the clean-up waits for the loop";

  navigator.reset();
  EXPECT_FALSE(replaced);
  EXPECT_FALSE(removed);
  EXPECT_FALSE(popped);
  // Runs the queued tasks after their navigator and routes are gone; an empty queue then shows
  // that none was left or queued anew.
  scheduler.runUntilIdle();
  EXPECT_EQ(scheduler.pending(), 0u);
}

}  // namespace
}  // namespace tamberlo
