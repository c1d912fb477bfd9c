/*
 * Mounts the orders page over an empty order holder at phone size and checks that the empty state
 * shows instead of the list. Both the toolbar button and the connect button must push the same
 * settings route. The same mounted page is then resized to 1280x720, so the second screenshot also
 * shows that it lays itself out again.
 */
#include "features/admin/settings/shop/admin_orders_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {
namespace {

TEST(AdminOrdersPageTest, TheEmptyInboxLeadsBothWaysToTheOnlineOrderSettings) {
  WidgetHarness harness({390, 844}, WindowMetrics{.size = QSizeF(390, 844)});
  StateHolder<std::vector<OnlineOrder>> orders;
  std::vector<std::string> pushed;
  auto* page = harness.mount(new AdminOrdersPage(
      {.onlineOrdersProvider = orders, .push = [&](const std::string& l) { pushed.push_back(l); }, .back = [] {}}));
  harness.settle();
  EXPECT_FALSE(page->findChild<QListView*>("online_orders_list")->isVisible());
  // The empty text is searched for among all labels, and a label inside a hidden parent does not
  // count, because isVisible() is false there.
  bool emptyShown = false;
  for (auto* label : page->findChildren<QLabel*>())
    emptyShown |= label->isVisible() && label->text() == "ยังไม่มีออเดอร์เข้า";
  EXPECT_TRUE(emptyShown);
  auto* settings = page->findChild<QToolButton*>("online_orders_settings");
  EXPECT_EQ(settings->toolTip(), "ตั้งค่า LINE");
  harness.click(settings);
  harness.click(page->findChild<QPushButton*>("online_orders_connect_line"));
  EXPECT_EQ(pushed, (std::vector<std::string>{"/admin/settings/online-orders", "/admin/settings/online-orders"}));
  harness.savePng("online_orders_390x844");
  harness.resize({1280, 720});
  harness.setMetrics(WindowMetrics{.size = QSizeF(1280, 720)});
  harness.settle();
  harness.savePng("online_orders_1280x720");
}

}  // namespace
}  // namespace tamberlo::testing
