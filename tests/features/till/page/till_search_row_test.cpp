/*
 * Mounts the till page, resizes it twice and checks by geometry that the search field lies inside
 * its box and the box ends left of the scan button. inRow() maps each rectangle into the row's own
 * coordinates, since the three widgets need not share a direct parent.
 */
#include "features/till/page/till_search_row.hpp"

#include <gtest/gtest.h>

#include "tests/features/till/till_page_world.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;

QRect inRow(const QWidget* widget, const QWidget* row) {
  return QRect(widget->mapTo(row, QPoint(0, 0)), widget->size());
}

// The page builds a new row when the window changes size; the field moves
// into it.
TEST(TillSearchRowTest, AfterResizesTheFieldEndsInsideItsBoxBeforeTheScanButton) {
  for (const QSize size : {QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    TillPageWorld world{{1920, 1080}};
    world.mount();
    // The detour over 1024x600 makes the next resize a real change even for 1920x1080, the size
    // the world starts with.
    world.harness.resize({1024, 600});
    world.harness.resize(size);
    QWidget& window = world.harness.window();
    auto* row = window.findChild<TillSearchRow*>();
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->stacked());
    const QRect box = inRow(window.findChild<QWidget*>("till_search_input_box"), row);
    const QRect field = inRow(world.field(), row);
    const QRect scan = inRow(window.findChild<QWidget*>("scan_camera_button"), row);
    EXPECT_TRUE(box.contains(field));
    EXPECT_LT(box.right(), scan.left());
  }
}

}  // namespace
}  // namespace tamberlo
