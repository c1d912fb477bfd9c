/*
 * Drives the position editor with clicks, drags and nudge buttons, and reads the outcome from the
 * edit it holds or from the future it was opened with. EditorWorld opens the dialog over an empty
 * page and lets time run after opening and after each drag. Boxes are fractions of the tag, so a
 * drag in pixels counts as its share of the canvas, which is 600×360 for a 50×30 tag in the large
 * window. The canvas tests at the end work without the editor: one checks which field takes a
 * touch, the other compares the canvas with the printed PDF pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "domain/models/price_tags/price_tag_free_layout.hpp"
#include "features/admin/price_tags/price_tag_canvas.hpp"
#include "features/admin/price_tags/price_tag_grid.hpp"
#include "features/admin/price_tags/price_tag_position_editor.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_chip.hpp"

namespace tamberlo {
namespace {

constexpr double kEditorEps = 1e-9;

// A page under the dialog, as the form page is.
class EditorWorld {
 public:
  explicit EditorWorld(QSize size = {1280, 1000}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    // open() anchors the dialog to the content of the navigator's top page, so a page has to be
    // mounted first.
    harness.mount(new QWidget);
    harness.settle();
  }
  // Whatever is still open goes from the top down, and time then runs so that the closing can
  // finish while the harness and the result still exist.
  ~EditorWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settle();
  }

  // The editor is looked up only after time has run, and the pointer is null if none appeared.
  // Call this before box(), drag() or the centre helpers, which use the pointer unchecked.
  PriceTagPositionEditor* open(const PriceTagFormConfig& form, double widthMm = 50, double heightMm = 30) {
    result = openPriceTagPositionEditor(harness.navigator().top()->content(), form, widthMm, heightMm);
    settle();
    editor = harness.window().findChild<PriceTagPositionEditor*>();
    return editor;
  }
  void settle() {
    // Half a second in five steps, so that work queued by one step gets its turn in a later one.
    for (int i = 0; i < 5; ++i) harness.advance(std::chrono::milliseconds(100));
  }
  PriceTagFieldBox box(PriceTagField field) const { return editor->edit().box(field); }
  // A press, moves in steps and a release, as a finger or mouse does.
  void drag(QPoint from, QPoint by) {
    PriceTagCanvas* canvas = editor->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    // Multiplying before dividing makes the fourth move land exactly on from + by. With by = -50,
    // a quarter is -12.5 and would be rounded to a whole pixel before it was multiplied.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(canvas, from + by * step / 4);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + by);
    settle();
  }
  // The centre is rounded to a whole pixel. A box moves by the distance the pointer travels, so
  // the rounding does not reach the expected positions.
  QPoint centreOf(PriceTagField field) const { return editor->canvas()->boxRect(field).center().toPoint(); }
  QPoint handleCentre() const { return editor->canvas()->handleRect().center().toPoint(); }

  testing::WidgetHarness harness;
  // Starts as an answered future holding nothing, so isDone() says something about the dialog only
  // after open() has replaced it.
  Future<std::optional<PriceTagFormConfig>> result = Future<std::optional<PriceTagFormConfig>>::value(std::nullopt);
  // Borrowed from the window's widget tree, never deleted here, and null until open().
  PriceTagPositionEditor* editor = nullptr;
};

TEST(PriceTagPositionEditorTest, AFiftyByThirtyTagIsDrawnAtTwelvePixelsPerMillimetre) {
  EditorWorld world;
  PriceTagPositionEditor* editor = world.open(PriceTagFormConfig{});
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->canvas()->size(), QSize(600, 360)) << "min(928 / 50, 360 / 30) = 12";
  // Grid and canvas are separate widgets. If their rectangles differed, the grid lines would be
  // shifted against the tag.
  EXPECT_EQ(editor->grid()->geometry(), editor->canvas()->geometry());
  // At 12 pixels per millimetre, 60 pixels between lines is a step of 5 mm.
  EXPECT_DOUBLE_EQ(editor->grid()->scale() * PriceTagGrid::kStepMm, 60);
  // QRect::center() rounds down for an even width, so a centred canvas may read one pixel to the
  // left.
  EXPECT_NEAR(editor->canvas()->geometry().center().x(), editor->tagArea()->width() / 2, 1) << "centred";
  world.harness.savePng("price_tag_editor_1280x1000");
}

TEST(PriceTagPositionEditorTest, MouseDragsStopAtTheEdgesAndTheMinimum) {
  struct Case {
    const char* what;
    bool onHandle;
    QPoint by;
    // Takes the box after the drag first, then the box before it.
    std::function<void(const PriceTagFieldBox&, const PriceTagFieldBox&)> check;
  };
  // A travel of 2000 pixels is more than three canvas widths, so in those cases the limit decides
  // the result and not the distance.
  const Case cases[] = {
      {"a box dragged past the right edge",
       false,
       {2000, 0},
       [](const auto& box, const auto&) { EXPECT_NEAR(box.x, 1 - box.width, kEditorEps); }},
      {"a box dragged past the top edge",
       false,
       {0, -2000},
       [](const auto& box, const auto&) { EXPECT_NEAR(box.y, 0, kEditorEps); }},
      {"a box follows the pointer without snapping",
       false,
       {-12, 18},
       [](const auto& box, const auto& before) {
         // 12 of 600 pixels is 0.02 of the width, or 1 mm, and 18 of 360 is 0.05 of the height, or
         // 1.5 mm. Neither is a multiple of the grid's 5 mm step, so snapping to it would show
         // here.
         EXPECT_NEAR(box.x - before.x, -12.0 / 600, kEditorEps);
         EXPECT_NEAR(box.y - before.y, 18.0 / 360, kEditorEps);
       }},
      {"the handle dragged up and left past the minimum",
       true,
       {-2000, -2000},
       [](const auto& box, const auto& before) {
         // The minimum is a fraction on both axes, so on this tag it is 2 mm wide but 1.2 mm high.
         EXPECT_NEAR(box.width, 0.04, kEditorEps);
         EXPECT_NEAR(box.height, 0.04, kEditorEps);
         EXPECT_NEAR(box.x, before.x, kEditorEps) << "the top-left corner stays";
       }},
      {"the handle dragged past the right and bottom edges",
       true,
       {2000, 2000},
       [](const auto& box, const auto&) {
         EXPECT_NEAR(box.x + box.width, 1, kEditorEps);
         EXPECT_NEAR(box.y + box.height, 1, kEditorEps);
       }},
  };
  for (const Case& c : cases) {
    EditorWorld world;
    world.open(PriceTagFormConfig{});
    // The handle sits on the selected field, so the price has to be selected before handleCentre()
    // is read.
    world.harness.click(world.editor->chip(PriceTagField::price));
    ASSERT_EQ(world.editor->edit().selected(), PriceTagField::price) << c.what;
    const PriceTagFieldBox before = world.box(PriceTagField::price);
    world.drag(c.onHandle ? world.handleCentre() : world.centreOf(PriceTagField::price), c.by);
    SCOPED_TRACE(c.what);
    c.check(world.box(PriceTagField::price), before);
    EXPECT_EQ(world.editor->edit().selected(), PriceTagField::price);
  }
}

TEST(PriceTagPositionEditorTest, NudgesMoveATenthOfAMillimetreAndStopAtAnEdge) {
  // In a window 390 pixels wide a 40 mm tag gets at most 9.75 pixels per millimetre. A nudge of
  // 0.1 mm is then less than a pixel, so it has to be worked out in millimetres and not on screen.
  EditorWorld world(QSize(390, 844));
  world.open(PriceTagFormConfig{}, 40, 30);
  world.harness.click(world.editor->chip(PriceTagField::unit));
  const PriceTagFieldBox start = world.box(PriceTagField::unit);
  world.harness.click(world.harness.window().findChild<QToolButton*>("price_tag_nudge_right"));
  EXPECT_NEAR(world.box(PriceTagField::unit).x * 40, start.x * 40 + 0.1, kEditorEps) << "whatever the scale on screen";
  world.harness.click(world.harness.window().findChild<QToolButton*>("price_tag_nudge_down"));
  EXPECT_NEAR(world.box(PriceTagField::unit).y * 30, start.y * 30 + 0.1, kEditorEps);
  // Puts the box against the left edge, which leaves the next nudge nothing to do.
  world.drag(world.centreOf(PriceTagField::unit), {-2000, 0});
  world.harness.click(world.harness.window().findChild<QToolButton*>("price_tag_nudge_left"));
  EXPECT_NEAR(world.box(PriceTagField::unit).x, 0, kEditorEps) << "a nudge at the edge does nothing";
  const PriceTagFieldBox box = world.box(PriceTagField::unit);
  // The left distance is written out as 0.0 because the box stands at the edge. The other three
  // values are the box's fractions times the tag's 40 or 30 mm, with one decimal.
  EXPECT_EQ(world.editor->info()->text(),
            QString("หน่วยนับ · ซ้าย 0.0 มม. · บน %1 มม.\nกว้าง %2 × สูง %3 มม.")
                .arg(QString::number(box.y * 30, 'f', 1), QString::number(box.width * 40, 'f', 1),
                     QString::number(box.height * 30, 'f', 1)));
  world.harness.savePng("price_tag_editor_390x844");
}

TEST(PriceTagPositionEditorTest, ResetGivesEachStylesDefaults) {
  for (const PriceTagLayoutStyle style : {PriceTagLayoutStyle::standard, PriceTagLayoutStyle::hotSale}) {
    EditorWorld world;
    PriceTagFormConfig form;
    form.layout = style;
    world.open(form);
    // Only the name is moved, but the loop below compares each field, so a reset that disturbed
    // another box would fail too.
    world.drag(world.centreOf(PriceTagField::productName), {-300, 200});
    world.harness.click(world.harness.window().findChild<QPushButton*>("price_tag_reset_positions"));
    // The defaults come from the edited form itself, which still carries the style under test.
    const PriceTagBoxes defaults = PriceTagFreeLayout::defaults(world.editor->edit().form(), 50, 30);
    for (const PriceTagField field : kPriceTagFields) {
      // find() returns a pointer that is used unchecked here, so the defaults must hold a box for
      // each field in the list.
      const PriceTagFieldBox expected = *defaults.find(field);
      EXPECT_NEAR(world.box(field).x, expected.x, kEditorEps) << toName(style) << " " << toName(field);
      EXPECT_NEAR(world.box(field).y, expected.y, kEditorEps) << toName(style) << " " << toName(field);
      EXPECT_NEAR(world.box(field).height, expected.height, kEditorEps) << toName(style) << " " << toName(field);
    }
    EXPECT_EQ(world.editor->edit().selected(), PriceTagField::productName) << "the selection stays";
  }
}

TEST(PriceTagPositionEditorTest, ApplyGivesTheFreeLayoutAndClosingGivesNothing) {
  {
    EditorWorld world(QSize(1280, 720));
    world.open(PriceTagFormConfig{});
    world.harness.savePng("price_tag_editor_1280x720");
    world.harness.click(world.harness.window().findChild<QPushButton*>("price_tag_apply_positions"));
    world.settle();
    ASSERT_TRUE(world.result.isDone());
    const std::optional<PriceTagFormConfig> form = world.result.get();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->freeLayout) << "even when nothing was moved";
    EXPECT_EQ(form->fieldBoxes.size(), 6u);
  }
  {
    EditorWorld world;
    world.open(PriceTagFormConfig{});
    // A real change comes first, so the empty result shows that closing discards it.
    world.drag(world.centreOf(PriceTagField::price), {40, 0});
    world.harness.click(world.harness.window().findChild<QToolButton*>("price_tag_positions_close"));
    world.settle();
    ASSERT_TRUE(world.result.isDone());
    EXPECT_FALSE(world.result.get()) << "the close button";
  }
  {
    EditorWorld world;
    world.open(PriceTagFormConfig{});
    // The click goes to the editor's parent near its corner, not to the editor, which is what
    // makes it a tap outside.
    QTest::mouseClick(world.editor->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    world.settle();
    ASSERT_TRUE(world.result.isDone());
    EXPECT_FALSE(world.result.get()) << "a tap outside";
  }
}

TEST(PriceTagPositionEditorTest, EveryFieldHiddenLeavesOnlyTheTagAndApply) {
  EditorWorld world;
  PriceTagFormConfig form;
  // withVisibility() returns the changed form, so the result has to be assigned back for the
  // fields to add up.
  for (const PriceTagField field : kPriceTagFields) form = form.withVisibility(field, false);
  world.open(form);
  EXPECT_FALSE(world.editor->edit().selected());
  EXPECT_EQ(world.harness.window().findChildren<PosChip*>().size(), 0);
  // isVisibleTo() tells whether the widget would show along with the editor, so the answer does
  // not depend on the window being on screen.
  EXPECT_FALSE(world.editor->info()->isVisibleTo(world.editor));
  EXPECT_FALSE(world.harness.window().findChild<QPushButton*>("price_tag_reset_positions")->isVisibleTo(world.editor));
  world.harness.click(world.harness.window().findChild<QPushButton*>("price_tag_apply_positions"));
  world.settle();
  ASSERT_TRUE(world.result.get());
  EXPECT_TRUE(world.result.get()->freeLayout);
}

TEST(PriceTagPositionEditorTest, ADragRedrawsNeitherTheGridNorTheBars) {
  EditorWorld world;
  world.open(PriceTagFormConfig{});
  // The first grab makes everything paint once, which gives the counters a known start of 1.
  world.harness.grab();
  const int grid = world.editor->grid()->renders();
  const int bars = world.editor->canvas()->barRenders();
  EXPECT_EQ(grid, 1);
  EXPECT_EQ(bars, 1);
  world.drag(world.centreOf(PriceTagField::price), {60, 0});
  world.drag(world.centreOf(PriceTagField::barcode), {0, -40});
  // Forces any pending repaint before the counters are read. Without it, unchanged counts could
  // just mean that nothing had been painted yet.
  world.harness.grab();
  EXPECT_EQ(world.editor->grid()->renders(), grid);
  EXPECT_EQ(world.editor->canvas()->barRenders(), bars) << "a moved barcode keeps its bars";
  // Selects the barcode so that the handle dragged next belongs to it. The bars depend on the
  // box's size and not on its place, so only a resize draws them again.
  world.harness.click(world.editor->chip(PriceTagField::barcode));
  world.drag(world.handleCentre(), {-50, -10});
  world.harness.grab();
  EXPECT_EQ(world.editor->canvas()->barRenders(), bars + 1) << "a resized one gets new ones";
}

TEST(PriceTagCanvasTest, TakesTouchesOnlyWithCallbacksAndLaterFieldsTakeThem) {
  PriceTagFormConfig form;
  for (const PriceTagField field : kPriceTagFields) form = form.withVisibility(field, false);
  form = form.withVisibility(PriceTagField::shopName, true).withVisibility(PriceTagField::price, true);
  PriceTagBoxes boxes;
  // The two boxes overlap from 0.3 to 0.6 on both axes.
  boxes.set(PriceTagField::shopName, {0.1, 0.1, 0.5, 0.5});
  boxes.set(PriceTagField::price, {0.3, 0.3, 0.5, 0.5});
  form.fieldBoxes = boxes;
  form.freeLayout = true;
  const PriceTagCanvas passive(form, 50, 30);
  EXPECT_TRUE(passive.testAttribute(Qt::WA_TransparentForMouseEvents)) << "the preview's canvas takes no input";

  testing::WidgetHarness harness({400, 300});
  std::vector<PriceTagField> selected;
  auto* live = harness.mount(new PriceTagCanvas(form, 50, 30, std::nullopt,
                                                {.select = [&](PriceTagField field) { selected.push_back(field); }}));
  harness.settle();
  const QSizeF size = live->size();
  // The point at 0.5 lies in both boxes and goes to the price, the later field. The point at 0.2
  // lies in the shop name's box alone.
  QTest::mouseClick(live, Qt::LeftButton, Qt::NoModifier, QPoint(0.5 * size.width(), 0.5 * size.height()));
  QTest::mouseClick(live, Qt::LeftButton, Qt::NoModifier, QPoint(0.2 * size.width(), 0.2 * size.height()));
  EXPECT_EQ(selected, (std::vector<PriceTagField>{PriceTagField::price, PriceTagField::shopName}));
  EXPECT_FALSE(live->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(live->handleRect().isEmpty()) << "no handle without a resize callback";
}

// The canvas places its samples with the PDF's own routine: a product
// holding the sample texts prints where the preview's canvas draws them.
TEST(PriceTagCanvasTest, TheFieldsPrintWhereTheCanvasDrawsThem) {
  PriceTagFormConfig form;
  form.freeLayout = true;
  form.showCategory = true;
  form.align = PriceTagAlign::center;
  PriceTagBoxes boxes;
  boxes.set(PriceTagField::price, {0.45, 0.3, 0.5, 0.35});
  boxes.set(PriceTagField::barcode, {0.05, 0.7, 0.6, 0.26});
  form.fieldBoxes = boxes;
  // These values have to match the samples the canvas draws. A change to a sample text or price
  // there needs the same change here, or the pictures differ.
  Product product;
  product.name = "สินค้าตัวอย่าง";
  product.categoryName = "หมวดหมู่ตัวอย่าง";
  product.unit = "ขวด";
  product.price = 149;
  product.promoPrice = 129;
  product.enablePromo = true;
  product.barcodes = {"2000000000008"};
  const auto pdf = PriceTagPdf::render(form, {{product, 1}}, {StickerLabelSize::mm50x30}, "ร้านตัวอย่าง");
  // 254 dpi is 10 dots per millimetre, so a 50×30 mm page comes out at about 500×300 pixels.
  const QImage printed = testing::pdfPage(pdf, 1, 254).convertToFormat(QImage::Format_Grayscale8);
  // Page sizes are whole points: 50 mm prints a pixel wider at this resolution.
  ASSERT_NEAR(printed.width(), 500, 1);
  ASSERT_NEAR(printed.height(), 300, 1);

  PriceTagCanvas canvas(form, 50, 30);
  // Takes the printed page's real size, including the possible extra pixel, so that both pictures
  // can be compared at the same coordinates.
  canvas.resize(printed.size());
  const QImage drawn = canvas.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  testing::saveReviewShot(printed, "price_tag_free_printed.png");
  testing::saveReviewShot(drawn, "price_tag_free_canvas.png");
  // A pixel differs when nothing within a pixel of it in the other picture
  // comes close: the two rasterisers may put an edge a pixel apart.
  const auto farFrom = [](const QImage& one, const QImage& other, int x, int y) {
    const int grey = qGray(one.pixel(x, y));
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint near(x + dx, y + dy);
        // Neighbours outside the picture are skipped. Black against a mid grey of 128 still counts
        // as close, black against white, 255 apart, does not.
        if (other.rect().contains(near) && std::abs(grey - qGray(other.pixel(near))) <= 128) return false;
      }
    }
    return true;
  };
  int inked = 0;
  int differing = 0;
  for (int y = 0; y < printed.height(); ++y) {
    for (int x = 0; x < printed.width(); ++x) {
      if (qGray(printed.pixel(x, y)) < 128 || qGray(drawn.pixel(x, y)) < 128) ++inked;
      // Both directions are needed. For a thin line found only in the canvas, the printed side
      // sees white and finds white beside the line, so only the check from the canvas side reports
      // it.
      if (farFrom(printed, drawn, x, y) || farFrom(drawn, printed, x, y)) ++differing;
    }
  }
  // Two blank pictures would agree perfectly, so a minimum of ink is required first.
  EXPECT_GT(inked, 10000) << "both drew their fields";
  // Allows just under 2 percent: with 15000 inked pixels, up to 299 may differ.
  EXPECT_LT(differing, inked / 50) << differing << " of " << inked << " inked pixels differ";
}

}  // namespace
}  // namespace tamberlo
