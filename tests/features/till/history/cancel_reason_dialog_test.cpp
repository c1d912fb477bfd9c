/*
 * Voids a whole bill from the sales history and studies the dialog that asks for the reason, once
 * at a till's size and once at a phone's. The fixture builds its world from the size parameter and
 * reaches the dialog through the same clicks a cashier makes, so what the tests find by object
 * name sits in the real window. Layout and colour are judged by geometry and grabbed pixels, not
 * by widget state alone.
 */
#include "features/till/history/cancel_reason_dialog.hpp"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/features/till/sales_history_world.hpp"
#include "tests/support/escape_key.hpp"
#include "ui/controls/pos_chip.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

// Pixels of the danger red the void's confirm button is drawn in.
int redPixels(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 140 && c.green() < 90 && c.blue() < 90) ++count;
    }
  }
  return count;
}

class CancelReasonDialogTest : public ::testing::TestWithParam<QSize> {
 protected:
  // Needs an empty world, since row 0 is taken to be the one bill added here. The answer is null
  // when the window holds no dialog, so callers assert on it before going on.
  CancelReasonDialog* openDialog() {
    world.add(world.bill("s1", 20));
    world.openRow(world.openHistory(), 0);
    world.click("sale-manage-bill");
    world.click("bill-void-all");
    world.harness.settle();
    return world.harness.window().findChild<CancelReasonDialog*>();
  }

  SalesHistoryWorld world{GetParam()};
};

TEST_P(CancelReasonDialogTest, EveryReasonChipIsShownWholeOnItsRow) {
  CancelReasonDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  QWidget* frame = world.find("cancel-reason-dialog");
  ASSERT_TRUE(frame);
  const QRect field(world.find("cancel-reason-text")->mapTo(frame, QPoint(0, 0)),
                    world.find("cancel-reason-text")->size());
  for (int i = 0; i < 4; ++i) {
    auto* chip = world.find<PosChip>(QString("cancel-reason-%1").arg(i).toUtf8().constData());
    ASSERT_TRUE(chip) << i;
    const QRect placed(chip->mapTo(frame, QPoint(0, 0)), chip->size());
    EXPECT_TRUE(frame->rect().contains(placed)) << i;
    // The visible region leaves out what a parent cuts off, so a chip clipped by a scrolling area
    // fails here even though its geometry lies inside the frame.
    EXPECT_EQ(chip->visibleRegion().boundingRect(), chip->rect()) << "chip " << i << " is clipped";
    // QRect::bottom() is the last row inside the rectangle, so a strict comparison with the
    // field's top means no shared pixel row.
    EXPECT_LT(placed.bottom(), field.top()) << i;
  }
  world.harness.savePng(QString("cancel_reason_%1x%2").arg(GetParam().width()).arg(GetParam().height()));
}

TEST_P(CancelReasonDialogTest, TheConfirmLooksDisabledUntilThereIsAReason) {
  CancelReasonDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  auto* confirm = world.find<QPushButton>("cancel-reason-confirm");
  ASSERT_TRUE(confirm);
  EXPECT_FALSE(confirm->isEnabled());
  // Kept from before a reason is chosen, to compare with the enabled look at the end.
  const QImage disabled = confirm->grab().toImage();
  EXPECT_EQ(redPixels(confirm), 0) << "a disabled button is not drawn in its enabled colour";
  dialog->chooseReason(3);
  world.harness.settle();
  EXPECT_TRUE(confirm->isEnabled());
  EXPECT_GT(redPixels(confirm), 0);
  EXPECT_NE(confirm->grab().toImage(), disabled);
}

// Esc is the dialog's "ไม่ยกเลิก", also while typing the reason: the
// dialog closes, and only the dialog.
TEST_P(CancelReasonDialogTest, EscLeavesTheDialogAsItsCancelButtonDoes) {
  CancelReasonDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  // Taken while the dialog is open, so one less afterwards means that exactly one level was left
  // and the page under it stayed.
  const int depth = world.harness.navigator().depth();
  auto* reason = world.find<QPlainTextEdit>("cancel-reason-text");
  reason->setFocus();
  reason->insertPlainText("ลูกค้าเปลี่ยนใจ");
  testing::pressEscape(world.harness.window());
  world.harness.settle();
  EXPECT_EQ(world.harness.navigator().depth(), depth - 1);
  EXPECT_EQ(world.harness.window().findChild<CancelReasonDialog*>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CancelReasonDialogTest, ::testing::Values(QSize(1366, 768), QSize(390, 844)));

}  // namespace
}  // namespace tamberlo
