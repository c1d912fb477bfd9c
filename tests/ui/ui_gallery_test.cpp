// Renders the kit's components with Thai text into <build>/screenshots/ for
// review; each check confirms the component drew on the theme.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/images/brand_logo.hpp"
#include "ui/images/shop_home_logo.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_gradient_surface.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using testing::testAssets;
using testing::WidgetHarness;

// Stacks the widgets from the top in a new box. Adding them to the layout makes the box their
// parent, so it deletes them with itself; the box has no parent yet and must be handed to an owner
// such as mount() or another layout.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 12) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  // The 20 pixel rim stays free of widgets, and ThemeControls reads the page colour from it.
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(spacing);
  for (QWidget* w : widgets) layout->addWidget(w);
  // The stretch takes the spare height, so the widgets stay together at the top instead of
  // spreading over the box.
  layout->addStretch(1);
  return box;
}

// The sideways counterpart of column(), with the same ownership. It has no margins of its own
// because it is placed inside a column that already has them.
QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (QWidget* w : widgets) layout->addWidget(w);
  // Takes the spare width on the right, so the widgets stay side by side at the left.
  layout->addStretch(1);
  return box;
}

// Hands the same button back, so that it can be disabled in the middle of a widget list.
QPushButton* disabled(QPushButton* button) {
  button->setEnabled(false);
  return button;
}

TEST(UiGallery, ThemeControls) {
  WidgetHarness h({900, 640});
  auto* input = new QLineEdit;
  input->setPlaceholderText("ค้นหาสินค้า ชื่อ หรือบาร์โค้ด");
  auto* filled = new QLineEdit("น้ำปลาแท้ตราหอยนางรม");
  auto* off = new QLineEdit("ปิดการแก้ไข");
  off->setEnabled(false);
  auto* error = new QLineEdit("เลขผู้เสียภาษีไม่ครบ 13 หลัก");
  // The error state is a dynamic property and not a method of QLineEdit. It is set before
  // mounting, so it is in place when the field is first drawn.
  error->setProperty("posError", true);
  auto* combo = new QComboBox;
  combo->addItems({"เงินสด", "พร้อมเพย์", "บัตรเครดิต"});
  auto* chip = makePosButton(PosButtonKind::chip, "ทุกหมวดหมู่");
  // Shown checked beside an unchecked chip in the same row, so the picture has both states.
  chip->setChecked(true);
  auto* green = makePosButton(PosButtonKind::filled, "ยืนยันรับเงิน");
  setFilledButtonColor(green, QColor(0x2E, 0x7D, 0x32));
  auto* table = new QTableView;
  // setModel() doesn't take ownership, so the table is made the model's parent and deletes it. The
  // items below belong to the model once set.
  auto* model = new QStandardItemModel(2, 3, table);
  model->setHorizontalHeaderLabels({"สินค้า", "จำนวน", "ยอดขาย"});
  model->setItem(0, 0, new QStandardItem("กาแฟเย็น"));
  model->setItem(0, 1, new QStandardItem("12"));
  model->setItem(0, 2, new QStandardItem("540.00"));
  model->setItem(1, 0, new QStandardItem("ชาไทย"));
  model->setItem(1, 1, new QStandardItem("8"));
  model->setItem(1, 2, new QStandardItem("320.00"));
  table->setModel(model);
  table->verticalHeader()->hide();
  // A table would otherwise grow into the height left over in the column.
  table->setFixedHeight(140);
  auto* heading = new QLabel("ปุ่มและช่องกรอกข้อมูล · ภาษาไทย ผู้ใช้ ญี่ปุ่น ฤๅษี");
  PosTheme::textStyle(PosTextRole::titleLarge).applyTo(heading);
  h.mount(column(
      {heading,
       row({makePosButton(PosButtonKind::filled, "บันทึก"), disabled(makePosButton(PosButtonKind::filled, "บันทึก")), green,
            makePosButton(PosButtonKind::outlined, "ยกเลิก"), makePosButton(PosButtonKind::text, "ดูทั้งหมด")}),
       row({makePosButton(PosButtonKind::elevated, "พิมพ์ใบเสร็จ"), chip, makePosButton(PosButtonKind::chip, "เครื่องดื่ม"),
            new QCheckBox("จำเครื่องนี้ไว้")}),
       input, filled, row({off, error, combo}), table}));
  const QImage image = h.grab();
  // (5, 5) lies inside the column's 20 pixel margin, where no widget covers the page.
  EXPECT_EQ(image.pixel(5, 5), pos_colors::kPage);
  h.savePng("gallery_theme_controls");
}

TEST(UiGallery, BrandMarks) {
  WidgetHarness h({760, 360});
  // Points at a folder that doesn't exist, so the two logos made from it draw their fallback: 96
  // is large enough for the two-line name, while 40 is below the size where it changes to two
  // letters.
  const AssetBundle missing("/nonexistent");
  auto* title = new QLabel("ร้านค้าของฉัน · สาขาหลัก");
  PosTheme::thai(Qt::white, 22, 700).applyTo(title);
  auto* subtitle = new QLabel("ยอดขายวันนี้ ๑๒,๓๔๐ บาท");
  PosTheme::thai(Qt::white, 15).applyTo(subtitle);
  // The middle colour sits at 0.42 and not halfway, so the darkening towards the last colour takes
  // up the longer part.
  QGradientStops stops = {
      {0, QColor(0xD5, 0x1D, 0x42)}, {0.42, QColor(0xC5, 0x14, 0x36)}, {1, QColor(0x98, 0x0C, 0x29)}};
  auto* panel = new PosGradientSurface(column({title, subtitle}, 4), QMargins(8, 8, 8, 8), 20, stops);
  panel->setFixedSize(420, 120);
  auto* logos = row({new BrandLogo(testAssets(), 128), new BrandLogo(testAssets(), 96, BrandLogo::kMark),
                     new BrandLogo(missing, 96), new BrandLogo(missing, 40)});
  h.mount(column({logos, panel}));
  h.savePng("gallery_brand_marks");
}

TEST(UiGallery, WorkspaceWithTilesAndHeaderLogo) {
  WidgetHarness h({720, 620});
  // shopLogoSource() is given holders of these local types, so it is a template that asks for no
  // more than the members they have. A member it starts to use must be added here too, or the test
  // no longer compiles.
  struct Settings {
    std::string storeId = "0812345678";
    std::optional<std::vector<std::uint8_t>> logoBytes;
    bool operator==(const Settings&) const = default;
  };
  struct Session {
    std::string storeId;
    bool operator==(const Session&) const = default;
  };
  // Neither a session nor logo bytes are set, so the header logo is drawn for a shop without a
  // logo of its own.
  StateHolder<std::optional<Session>> session;
  StateHolder<Settings> settings;
  auto* header = new QWidget;
  // A style sheet without a selector also applies to the child widgets, so the logo and the name
  // beside it get the same red ground.
  header->setStyleSheet("background: #C51436;");
  header->setFixedHeight(64);
  auto* headerRow = new QHBoxLayout(header);
  // The press handler does nothing, as the picture is taken without pressing the logo.
  headerRow->addWidget(new ShopHomeLogo(
      shopLogoSource(session, settings), [] {}, 44));
  auto* shopName = new QLabel("ร้านป้าแดงมินิมาร์ท");
  PosTheme::thai(Qt::white, 18, 700).applyTo(shopName);
  // With a stretch of 1 the name takes all the width the logo leaves.
  headerRow->addWidget(shopName, 1);

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->addWidget(makePosButton(PosButtonKind::outlined, "แก้ไข"));
  actionRow->addWidget(makePosButton(PosButtonKind::outlined, "ลบ"));
  // Maximum keeps the buttons from growing beyond their size hint, so the spare width of the tile
  // goes to its title and subtitle.
  actions->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  PosRecordTile::Options first;
  first.title = PosRecordTile::titleText("นมสดพาสเจอไรส์ รสจืด 830 มล.");
  first.subtitle = PosRecordTile::subtitleText("บาร์โค้ด 8850329112345 · คงเหลือ 18 ขวด");
  first.trailing = actions;
  // This tile has no trailing widget, so the picture shows the layout both with and without one.
  PosRecordTile::Options second;
  second.title = PosRecordTile::titleText("คุณสมศรี ใจดี");
  second.subtitle = PosRecordTile::subtitleText("สมาชิก · แต้มสะสม 1,250 · เงินเซนต์ 80.00 บาท");
  auto* body = column({header, new PosRecordTile(first), new PosRecordTile(second)}, 4);

  PosChromeAppBar::Options bar;
  bar.actions = {new PosAppBarSaveButton(
      h.scheduler(), [] {}, MaterialIcon("save"))};
  bar.elevation = 0.5;
  h.mount(new PosWorkspace(new PosChromeAppBar("สินค้าและสต็อก", bar), body));
  // Shown after the workspace is mounted and before the picture is saved, so that both appear in
  // it.
  h.notices().showSnackBar(SnackBar::plain("บันทึกสินค้าเรียบร้อยแล้ว"));
  h.savePng("gallery_workspace_tiles_notice");
}

// Captures the page shown for a feature that the demo restricts, here the payment channels, and
// checks no pixel.
TEST(UiGallery, DemoRestrictedPage) {
  WidgetHarness h({640, 560});
  h.mount(new DemoRestrictedPage("ช่องทางชำระเงิน"));
  h.savePng("gallery_demo_restricted_page");
}

TEST(UiGallery, PeriodSelectors) {
  WidgetHarness h({720, 260});
  // The clock stands still on 15 March 2026, so whatever the selectors derive from today is the
  // same on each run.
  FixedClock clock(DateTime::utc(2026, 3, 15, 3, 0));
  PosPeriodSelector::Options full;
  full.keyPrefix = "report";
  PosPeriodSelector::Options compact;
  // The two selectors share a page, and separate prefixes keep their keys apart.
  compact.keyPrefix = "history";
  compact.compact = true;
  compact.trailing = {makePosButton(PosButtonKind::outlined, "ส่งออก CSV")};
  // The first covers the whole of March; the second runs from the 1st to the 15th, the clock's own
  // day.
  h.mount(column({new PosPeriodSelector(clock, ReportPeriod::month({2026, 3, 1}), full),
                  new PosPeriodSelector(clock, ReportPeriod({2026, 3, 1}, {2026, 3, 15}), compact)}));
  h.savePng("gallery_period_selectors");
}

}  // namespace
}  // namespace tamberlo
