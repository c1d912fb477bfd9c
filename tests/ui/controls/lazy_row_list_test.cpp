/*
 * Checks that a list which builds widgets just for the rows in view places them correctly as it
 * scrolls, updates and carries a header. The fixture supplies rows of mixed heights and counts the
 * widgets made, so tests can tell a rebuilt row from a kept one. Changing tall alters a height,
 * which the list learns of through updateRows or updateRow.
 */
#include "ui/controls/lazy_row_list.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// 1,000 rows, every tenth 100 px tall, the others 20; a 200 px viewport.
class VariableRowsTest : public ::testing::Test {
 protected:
  VariableRowsTest() {
    // The callback reads tall each time it is called, so a test can change a row's height after
    // the list is built.
    list = new LazyRowList([this](int row) { return heightOf(row); },
                           [this](int row) {
                             ++made;
                             return new QLabel(QString::number(row));
                           });
    harness.mount(list);
    list->setFixedSize(300, 200);
    harness.settle();
    list->showRows(1000);
  }
  int heightOf(int row) const { return row == tall ? 300 : row % 10 == 0 ? 100 : 20; }
  void scrollTo(int y) { list->verticalScrollBar()->setValue(y); }
  // rowWidget gives null for a row that has no widget at the moment.
  std::vector<int> builtRows() const {
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row) {
      if (list->rowWidget(row)) rows.push_back(row);
    }
    return rows;
  }

  WidgetHarness harness{{300, 200}};
  LazyRowList* list = nullptr;
  int made = 0;
  // No row has number -1, so at first no row is the tall one.
  int tall = -1;
};

TEST_F(VariableRowsTest, RowsSitAtTheSumOfTheHeightsAboveThem) {
  EXPECT_EQ(list->rowTop(0), 0);
  EXPECT_EQ(list->rowTop(1), 100);
  EXPECT_EQ(list->rowTop(10), 100 + 9 * 20);
  // Ten rows take 100 + 9 * 20 = 280 px, so all 1,000 take 28,000; less the 200 px view, the
  // maximum is 27,800.
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 100 * (100 + 9 * 20) - 200);
  // 0..200: row 0 (0..100) and rows 1..5 (100..200).
  EXPECT_EQ(builtRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // The widget is 19 px tall in its 20 px row, one less than the row takes up.
  EXPECT_EQ(list->rowWidget(1)->geometry(), QRect(0, 100, 300, 19));

  // Row 500 starts at 50 * 280 = 14,000, so scrolling to 14,010 hides its first 10 px.
  scrollTo(list->rowTop(500) + 10);
  EXPECT_EQ(builtRows().front(), 500);
  EXPECT_EQ(list->rowWidget(500)->geometry().top(), -10);
  EXPECT_LT(list->builtRows(), 12);
}

TEST_F(VariableRowsTest, UpdatingKeepsThePlaceAndReadsTheHeightsAgain) {
  scrollTo(list->rowTop(300));
  tall = 301;
  list->updateRows(1000);
  EXPECT_EQ(list->verticalScrollBar()->value(), list->rowTop(300));
  EXPECT_EQ(list->rowTop(302) - list->rowTop(301), 300);
  // Row 300 takes 100 px of the 200 px view, and the first 100 px of row 301 take the rest.
  EXPECT_EQ(builtRows(), (std::vector<int>{300, 301})) << "row 301 now fills the rest of the view";

  tall = 302;  // one row grows: only it is made again, the rows under it move
  const int before = made;
  list->updateRow(302);
  EXPECT_EQ(list->rowTop(303) - list->rowTop(302), 300);
  EXPECT_EQ(list->rowTop(304) - list->rowTop(303), 20);
  scrollTo(list->rowTop(302));
  // At 300 px the row covers the whole view, so no neighbour is built along with it.
  EXPECT_EQ(made - before, 1) << "row 302, scrolled into view";

  list->updateRows(3);  // fewer rows: the place is kept within the new range
  // Three rows need 100 + 20 + 20 = 140 px, less than the view, so there is nothing to scroll.
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(builtRows(), (std::vector<int>{0, 1, 2}));
}

// A header scrolls with the rows and moves them when its layout grows.
TEST(LazyRowListHeader, TheHeaderScrollsWithTheRowsAndPushesThemDown) {
  WidgetHarness harness({300, 200});
  auto* list = new LazyRowList(50, [](int row) { return new QLabel(QString::number(row)); });
  harness.mount(list);
  list->setFixedSize(300, 200);
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* first = new QLabel("หัวรายการ");
  first->setFixedHeight(120);
  column->addWidget(first);
  auto* more = new QLabel("อีกบรรทัด");
  more->setFixedHeight(60);
  more->hide();
  column->addWidget(more);
  list->setHeader(header);
  list->showRows(100);
  harness.settle();
  EXPECT_EQ(list->rowTop(0), 120);
  EXPECT_EQ(list->rowWidget(0)->geometry().top(), 120);
  // Row 2 would start at 120 + 2 * 50 = 220, past the view's 200 px.
  EXPECT_EQ(list->rowWidget(2), nullptr) << "below the view";

  list->verticalScrollBar()->setValue(100);
  EXPECT_EQ(header->geometry().top(), -100);
  EXPECT_EQ(list->rowWidget(0)->geometry().top(), 20);

  more->show();
  // Showing the label posts a layout request; delivering it lets the header take its new height.
  QCoreApplication::sendPostedEvents();
  harness.settle();
  EXPECT_EQ(list->rowTop(0), 180);
  // The header is now 180 px tall and the scroll value is still 100, which leaves row 0 at 80.
  EXPECT_EQ(list->rowWidget(0)->geometry().top(), 80);
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 180 + 100 * 50 - 200);
}

}  // namespace
}  // namespace tamberlo
