/*
 * Exercises a record tile at chosen window widths and text scales: where its trailing buttons go,
 * how its padding comes out, and how a tap and a context menu event reach its callbacks. Small
 * helpers build a button row, wrap it in a tile and mount that tile in a harness window, and the
 * tests then ask the tile itself for the outcome.
 */
#include "ui/controls/pos_record_tile.hpp"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_buttons.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// The stretch between the two buttons is the only difference between a row the tile may move and
// one it leaves in place.
QWidget* buttonRow(bool withSpacer = false) {
  auto* row = new QWidget;
  row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makePosButton(PosButtonKind::outlined, "แก้ไข"));
  if (withSpacer) layout->addStretch(1);
  layout->addWidget(makePosButton(PosButtonKind::outlined, "ลบ"));
  return row;
}

PosRecordTile* tile(QWidget* trailing) {
  PosRecordTile::Options o;
  o.title = PosRecordTile::titleText("น้ำดื่มตราช้าง 600 มล.");
  o.subtitle = PosRecordTile::subtitleText("บาร์โค้ด 8851234567890 · คงเหลือ 24");
  o.trailing = trailing;
  return new PosRecordTile(o);
}

// A tile alone in a window of the given width, so its width is that.
PosRecordTile* mounted(WidgetHarness& h, QWidget* trailing) {
  auto* holder = new QWidget;
  auto* t = tile(trailing);
  t->setParent(holder);
  t->setGeometry(0, 0, h.window().width(), 120);
  h.mount(holder);
  return t;
}

TEST(PosRecordTile, ActionRowMovesUnderTheTitleWhenNarrow) {
  struct Case {
    int width;
    double scale;
    bool below;
  };
  // The row needs more room as the text grows: 420 is enough at scale 1.0, but at 1.6 even 500 is
  // too narrow and 620 is needed.
  for (const Case& c : {Case{390, 1.0, true}, Case{420, 1.0, false}, Case{500, 1.6, true}, Case{620, 1.6, false}}) {
    WindowMetrics m;
    m.textScale = c.scale;
    WidgetHarness h({c.width, 200}, m);
    PosRecordTile* t = mounted(h, buttonRow());
    EXPECT_EQ(t->actionsBelow(), c.below) << c.width << " @" << c.scale;
    if (c.width == 390) h.savePng("record_tile_narrow");
    if (c.width == 420) h.savePng("record_tile_wide");
  }
}

TEST(PosRecordTile, RowWithASpacerIsNeverMoved) {
  EXPECT_TRUE(PosRecordTile::isActionRow(buttonRow()));
  EXPECT_FALSE(PosRecordTile::isActionRow(buttonRow(true)));
  EXPECT_FALSE(PosRecordTile::isActionRow(new QLabel("ข้อความ")));
  // 300 is narrower than the 390 at which the plain row moves, so only the spacer keeps this one
  // in place.
  WidgetHarness h({300, 200});
  EXPECT_FALSE(mounted(h, buttonRow(true))->actionsBelow());
}

TEST(PosRecordTile, CardLookRaisesThePadding) {
  PosRecordTile::Options o;
  o.contentPadding = QMargins(4, 4, 4, 4);
  // The card look raises each side to at least 12 across and 8 down, so a 4 becomes 12 or 8, while
  // the default 16 stays.
  EXPECT_EQ(PosRecordTile(o).contentPadding(), QMargins(12, 8, 12, 8));
  o.card = false;
  EXPECT_EQ(PosRecordTile(o).contentPadding(), QMargins(4, 4, 4, 4));
  PosRecordTile::Options plain;
  EXPECT_EQ(PosRecordTile(plain).contentPadding(), QMargins(16, 8, 16, 8));
}

TEST(PosRecordTile, TapAndLongPress) {
  WidgetHarness h({500, 200});
  int taps = 0;
  int presses = 0;
  PosRecordTile::Options o;
  o.title = PosRecordTile::titleText("สมาชิก");
  o.onTap = [&taps] { ++taps; };
  o.onLongPress = [&presses] { ++presses; };
  auto* t = h.mount(new PosRecordTile(o));
  h.click(t);
  EXPECT_EQ(taps, 1);
  // The long press arrives as a context menu event, and sendEvent delivers it before returning, so
  // the count can be read at once.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, t->rect().center(), t->mapToGlobal(t->rect().center()));
  QCoreApplication::sendEvent(t, &menu);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace tamberlo
