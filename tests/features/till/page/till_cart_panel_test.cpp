/*
 * Checks the cart panel as it is laid out on a mounted till page. The fixture stocks two products
 * and mounts the page at 1366 by 768. The tests then change the cart through `world.cart()`, move
 * the clock on so that the panel catches up, and look widgets up by name to check their presence
 * or geometry.
 */
#include "features/till/page/till_cart_panel.hpp"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QToolButton>
#include <algorithm>

#include "tests/features/till/till_page_world.hpp"
#include "ui/images/product_image_preview.hpp"
#include "ui/images/till_product_thumb.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;

class TillCartPanelTest : public ::testing::Test {
 protected:
  TillCartPanelTest() {
    Product tea = testing::tillProduct("p_tea", "ชาเย็น", 20);
    tea.imageUrl = testing::photoDataUrl(QColor(0x0E, 0x74, 0x90), {200, 200});
    // The price is much wider than the tea's 20, which is what puts the steppers' column to the
    // test.
    world.stock({tea, testing::tillProduct("p_rice", "ข้าวหอมมะลิ 5 กก.", 1189.5)});
    world.mount();
  }
  QWidget* shown(const char* name) {
    // Several widgets may share a name, so the first one not hidden is taken. `isVisibleTo` asks
    // relative to the page, so the answer does not depend on the page itself being shown.
    for (QWidget* widget : world.page->findChildren<QWidget*>(name)) {
      if (widget->isVisibleTo(world.page)) return widget;
    }
    return nullptr;
  }
  // The header's shown parts, left to right.
  std::vector<QRect> headerBoxes() {
    std::vector<QRect> boxes;
    const QWidget* row = shown("cart_header_actions");
    // Direct children only, because `geometry()` is relative to the parent and deeper boxes could
    // not be compared.
    for (const QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(row)) boxes.push_back(child->geometry());
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return boxes;
  }
  void expectHeaderApart() {
    const std::vector<QRect> boxes = headerBoxes();
    // `right()` is the last pixel inside the box, so boxes that just touch pass: one from 0 with
    // width 10 ends at 9, and the next may start at 10.
    for (size_t i = 1; i < boxes.size(); ++i) EXPECT_LT(boxes[i - 1].right(), boxes[i].left()) << i;
  }

  TillPageWorld world{{1366, 768}};
};

TEST_F(TillCartPanelTest, ALongPressOnALinePhotoOpensItsPreview) {
  world.cart().addProduct(*world.hub.catalog.catalogIndexProvider().byId("p_tea"));
  world.advance(100);
  auto* photo = qobject_cast<TillProductThumb*>(shown("cart_line_photo"));
  ASSERT_TRUE(photo);
  const QPoint at = photo->rect().center();
  // The press is sent straight to the photo as a context menu event, so no holding time has to
  // pass.
  QContextMenuEvent press(QContextMenuEvent::Mouse, at, photo->mapToGlobal(at));
  QCoreApplication::sendEvent(photo, &press);
  world.harness.settle();
  EXPECT_TRUE(world.harness.window().findChild<ProductImagePreview*>("product_image_preview"));
  EXPECT_EQ(world.cart().state().lines.size(), 1u);
}

TEST_F(TillCartPanelTest, TheSteppersStandInOneColumnWhateverThePrice) {
  const CatalogIndex& index = world.hub.catalog.catalogIndexProvider();
  world.cart().addProduct(*index.byId("p_tea"));
  world.cart().addProduct(*index.byId("p_rice"));
  world.advance(100);
  std::vector<int> columns;
  for (const CartLine& line : world.cart().state().lines) {
    const QWidget* minus = shown(("cart_line_minus_" + line.lineId).c_str());
    ASSERT_TRUE(minus);
    // Mapped to the page, because a button's own x counts from its parent.
    columns.push_back(minus->mapTo(world.page, QPoint(0, 0)).x());
  }
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0], columns[1]);
}

// The pay sheet hides the till while a member is attached or removed there.
TEST_F(TillCartPanelTest, TheHeaderFollowsAMemberChangedWhileTheTillIsHidden) {
  // The width without a member, compared again once the member has been removed.
  const int customerWidth = shown("cart_customer_button")->width();
  world.page->hide();
  world.cart().setMember({.id = "m_1", .name = "คุณสมศรี ใจดี", .phone = "0812345678", .points = 120});
  world.advance(10);
  world.page->show();
  world.advance(10);
  ASSERT_TRUE(shown("cart_remove_member"));
  expectHeaderApart();

  world.page->hide();
  // An empty value detaches the member.
  world.cart().setMember({});
  world.advance(10);
  world.page->show();
  world.advance(10);
  EXPECT_FALSE(shown("cart_remove_member"));
  EXPECT_EQ(shown("cart_customer_button")->width(), customerWidth);
  expectHeaderApart();
}

}  // namespace
}  // namespace tamberlo
