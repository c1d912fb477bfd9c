#include "ui/navigation/escape_back.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "tests/support/escape_key.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/navigation/pop_guard.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

using testing::pressEscape;
using testing::WidgetHarness;

class RefuseEscape : public PopGuard {
 public:
  bool canPop() const override { return false; }
  void onPopRefused() override { ++refused; }
  int refused = 0;
};

QWidget* escapePageWithBackArrow() {
  auto* page = new QWidget;
  auto* bar = new PosChromeAppBar("หน้า", {}, page);
  bar->setGeometry(0, 0, 400, 56);
  auto* field = new QLineEdit(page);
  field->setObjectName("page_field");
  field->move(0, 80);
  return page;
}

// Esc leaves what lies on top the way its own way out does: a dialog a tap
// outside dismisses, with the focus in it or still under it; a page with a
// back arrow, through its guards. What must be answered, and the first
// page, stay.
TEST(EscapeBack, LeavesWhatLiesOnTopAsItsOwnWayOutDoes) {
  WidgetHarness h({800, 600});
  auto* below = h.mount(new QLineEdit);
  below->setFocus();
  h.settle();
  pressEscape(h.window());
  EXPECT_EQ(h.navigator().depth(), 1) << "the first page stays";

  for (const bool focusInside : {false, true}) {
    SCOPED_TRACE(focusInside ? "focus in the dialog" : "focus under the barrier");
    auto* field = new QLineEdit;
    auto closed = showFormDialog<int>(below, [field] { return field; });
    h.settle();
    if (focusInside) field->setFocus();
    pressEscape(h.window());
    h.settle();
    ASSERT_TRUE(closed.isDone());
    EXPECT_EQ(closed.get(), std::nullopt);
    EXPECT_EQ(h.navigator().depth(), 1);
  }

  auto mustAnswer = h.navigator().pushFor<int>(new QLabel("ตอบก่อน"), RouteKind::dialog, false);
  h.settle();
  pressEscape(h.window());
  h.settle();
  EXPECT_FALSE(mustAnswer.isDone());
  h.navigator().pop();
  h.settle();

  PosRoute* page = h.navigator().push(escapePageWithBackArrow());
  RefuseEscape guard;
  page->addPopGuard(&guard);
  h.settle();
  h.window().findChild<QLineEdit*>("page_field")->setFocus();
  pressEscape(h.window());
  h.settle();
  EXPECT_EQ(guard.refused, 1);
  EXPECT_EQ(h.navigator().depth(), 2);
  page->removePopGuard(&guard);
  pressEscape(h.window());
  h.settle();
  EXPECT_EQ(h.navigator().depth(), 1);
}

}  // namespace
}  // namespace tamberlo
