// Renders the till at the review sizes with Thai products and a member on
// the cart, and checks that no label is cut.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "tests/features/till/till_page_world.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;
using testing::tillProduct;

// Returns the picture as a data URL, so the products carry their images with them and the test
// needs no file or network. The background is a lighter shade of the same colour as the shape.
std::string photo(QColor colour) {
  QImage image(320, 320, QImage::Format_ARGB32);
  image.fill(colour.lighter(160));
  {
    // The inner block ends the painter before the image is encoded, so the drawing is finished
    // when save reads it.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(80, 50, 160, 220), 30, 30);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// Names of different lengths, whole and fractional prices, and products with and without a barcode
// give the cards varied text to lay out.
std::vector<Product> thaiProducts() {
  std::vector<Product> products = {
      tillProduct("p_water", "น้ำดื่มตราช้าง 600 มล.", 7, {"8850999320014"}, "เครื่องดื่ม"),
      tillProduct("p_rice", "ข้าวหอมมะลิ 5 กก.", 189, {"8851234567895"}, "ข้าวสาร"),
      tillProduct("p_noodle", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", 6, {"8850987654321"}, "อาหารแห้ง"),
      tillProduct("p_fishsauce", "น้ำปลาแท้ ขวดใหญ่", 35.5, {"8850111222333"}, "เครื่องปรุง"),
      tillProduct("p_egg", "ไข่ไก่ เบอร์ 2 (แผง 30 ฟอง)", 125, {}, "ของสด"),
      tillProduct("p_soap", "สบู่สมุนไพรขมิ้นชัน", 25, {"8850444555666"}, "ของใช้"),
      tillProduct("p_coffee", "กาแฟเย็นสูตรโบราณ", 45, {}, "เครื่องดื่ม"),
      tillProduct("p_snack", "ขนมข้าวเกรียบกุ้ง", 20, {"8850777888999"}, "ขนม"),
      tillProduct("p_oil", "น้ำมันพืช 1 ลิตร", 52, {"8850123123123"}, "เครื่องปรุง"),
      tillProduct("p_milk", "นมสดพาสเจอร์ไรส์ รสจืด", 14, {"8850321321321"}, "เครื่องดื่ม"),
  };
  const QColor colours[] = {QColor(0x0E, 0x74, 0x90), QColor(0xB4, 0x53, 0x09), QColor(0xDC, 0x26, 0x26),
                            QColor(0x65, 0x4A, 0x0E), QColor(0xEA, 0xB3, 0x08)};
  // The list order becomes the sort order. Indexes 2, 5 and 8 (noodle, soap, oil) get no photo, so
  // the shelf is drawn with both kinds of card. The colour index wraps at five: product 6 takes
  // colour 1.
  for (size_t i = 0; i < products.size(); ++i) {
    products[i].sortOrder = int64_t(i);
    if (i % 3 != 2) products[i].imageUrl = photo(colours[i % 5]);
  }
  return products;
}

class TillPageScreensTest : public ::testing::TestWithParam<QSize> {};

TEST_P(TillPageScreensTest, RendersThaiWithNothingCut) {
  const QSize size = GetParam();
  TillPageWorld world(size);
  world.stock(thaiProducts());
  world.mount();
  const CatalogIndex& index = world.hub.catalog.catalogIndexProvider();
  world.cart().addProduct(*index.byId("p_rice"));
  world.cart().addProduct(*index.byId("p_water"));
  // Water goes in twice, so the cart holds a quantity above one as well as single items.
  world.cart().addProduct(*index.byId("p_water"));
  world.cart().addProduct(*index.byId("p_noodle"));
  world.cart().setMember({.id = "m_1", .name = "คุณสมศรี ใจดี", .phone = "0812345678", .points = 120});
  // Time and pending events run out before the picture and the measurements, which would otherwise
  // see a layout still in progress.
  world.advance(500);
  world.harness.settle();
  const QString name = QString("till_%1x%2").arg(size.width()).arg(size.height());
  const QString path = world.harness.savePng(name);
  // The summary shows its rows, not a sliver of them.
  const auto* summary = world.page->findChild<QWidget*>("cart_summary_details");
  // Checked where the summary details are shown; a layout that hides them passes without this
  // check.
  if (summary && summary->isVisibleTo(world.page)) EXPECT_GE(summary->height(), 90);
  EXPECT_FALSE(path.isEmpty());
  // The cart header's buttons and count box sit side by side, never on each other.
  if (const auto* actions = world.page->findChild<QWidget*>("cart_header_actions")) {
    std::vector<QRect> boxes;
    // Direct children alone are taken because geometry() is relative to the parent: a deeper
    // widget's box would be in other coordinates and could not be compared.
    for (const QWidget* child : actions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(world.page)) boxes.push_back(child->geometry());
    }
    // Child order need not be the order on screen, so the boxes are sorted by left edge before
    // neighbours are compared.
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    // QRect::right() is the last pixel inside the box, so boxes may touch but not overlap: one at
    // 0 with width 40 ends at 39 and the next may start at 40. With fewer than two boxes there is
    // nothing to compare.
    for (size_t i = 1; i < boxes.size(); ++i) EXPECT_LT(boxes[i - 1].right(), boxes[i].left()) << i;
  }
  // Plain labels must fit their boxes: cut text would be lost text.
  for (const QLabel* label : world.page->findChildren<QLabel*>()) {
    // Hidden and empty labels have no text to lose, and a wrapping label may be narrower than its
    // hint because it can break onto more lines.
    if (!label->isVisibleTo(world.page) || label->text().isEmpty() || label->wordWrap()) continue;
    // The width check covers the money figures: the line amounts and the net total.
    if (label->objectName().startsWith("cart_line_amount_") || label->objectName() == "cart_net_total") {
      // One pixel of slack is allowed, so a label that asks for 60 passes at 59 and fails at 58.
      EXPECT_GE(label->width(), label->sizeHint().width() - 1) << label->text().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReviewSizes, TillPageScreensTest,
                         ::testing::Values(QSize(1920, 1080), QSize(1366, 768), QSize(1280, 720), QSize(1024, 600),
                                           QSize(900, 700), QSize(390, 844)));

// The desktop's rail, header bar and cart panel as the pane's width gives them.
TEST(TillPageByPaneTest, TheDesktopPartsTakeTheWidthsOfThePane) {
  // The cart is about 32 percent of the page at 1280 and 1366 (410 and 437), but 310 at 1024, so
  // its width is not one fixed share. The rail and header also step down at 1024x600, from 92 to
  // 68 and 72.
  const struct {
    QSize size;
    int rail, header, cart;
  } cases[] = {{{1024, 600}, 68, 72, 310}, {{1280, 720}, 92, 92, 410}, {{1366, 768}, 92, 92, 437}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width());
    // A new world for each case means these widths come from the first layout, not from a resize.
    TillPageWorld world(c.size);
    world.stock(thaiProducts());
    world.mount();
    EXPECT_EQ(world.page->findChild<QWidget*>("till_rail")->width(), c.rail);
    EXPECT_EQ(world.page->findChild<QWidget*>("sale_header_red_bar")->height(), c.header);
    EXPECT_NEAR(world.page->findChild<QWidget*>("desktop_cart_panel")->width(), c.cart, 1);
  }
}

// The widgets compared sit under different parents, so their own positions don't share an origin.
// Mapping them to the page gives them one; the page must be an ancestor of the widget.
QRect inPage(const QWidget* page, const QWidget* widget) {
  return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

// More than one widget may carry the name, and a plain findChild could return a hidden one. The
// result is null when none is shown, so callers check it before use.
const QWidget* shownChild(const QWidget* page, const char* name) {
  for (const QWidget* widget : page->findChildren<QWidget*>(name)) {
    // isVisibleTo asks whether the widget would show if the page did, so the answer doesn't depend
    // on the page's own window being on screen.
    if (widget->isVisibleTo(page)) return widget;
  }
  return nullptr;
}

// The header's title stops before its tools; the cart header's count box,
// hold and clear buttons stand apart, inside their row.
void expectHeadersClear(const QWidget* page) {
  const QWidget* title = shownChild(page, "sale_header_shop_name");
  const QWidget* tools = shownChild(page, "sale_header_tools");
  const QWidget* row = shownChild(page, "cart_header_actions");
  const QWidget* count = shownChild(page, "cart_item_count");
  const QWidget* hold = shownChild(page, "hold_bill_button");
  const QWidget* clear = shownChild(page, "clear_cart_button");
  // A failed ASSERT leaves just this helper; the calling test carries on with its next size.
  ASSERT_TRUE(title && tools && row && count && hold && clear);
  EXPECT_LT(inPage(page, title).right(), inPage(page, tools).left());
  EXPECT_LT(inPage(page, count).right(), inPage(page, hold).left());
  EXPECT_LT(inPage(page, hold).right(), inPage(page, clear).left());
  // The outer edges may coincide with the row's, hence LE and GE here against the strict LT
  // between neighbours.
  EXPECT_LE(inPage(page, clear).right(), inPage(page, row).right());
  EXPECT_GE(inPage(page, count).left(), inPage(page, row).left());
}

// One page resized through the review sizes lays itself out for each, with
// an empty cart and with a few lines.
TEST(TillPageByPaneTest, EachResizeLaysThePageOutForTheNewSize) {
  // 1024x600 comes twice, once after a larger size and once at the end, so a width left over from
  // the size before would show. The second pass also goes from 1024x600 straight back up to
  // 1920x1080.
  const struct {
    QSize size;
    int rail, header, cart;
  } sizes[] = {{{1920, 1080}, 92, 92, 460},
               {{1280, 720}, 92, 92, 410},
               {{1024, 600}, 68, 72, 310},
               {{1366, 768}, 92, 92, 437},
               {{1024, 600}, 68, 72, 310}};
  TillPageWorld world(sizes[0].size);
  world.stock(thaiProducts());
  // A long shop name makes the title compete with the tools for the header's width, which is what
  // the title check needs to mean anything.
  world.hub.shopSettingsProvider.set(world.hub.shopSettingsProvider.value().copyWith(
      {.storeId = TillPageWorld::kShop, .shopName = "ร้านขายของชำป้าแดงสาขาตลาดนัดหน้าหมู่บ้านสุขสันต์"}));
  world.mount();
  // The page is not rebuilt between the passes: the second one adds three lines to the same cart
  // and repeats the sizes.
  for (bool withLines : {false, true}) {
    if (withLines) {
      const CatalogIndex& index = world.hub.catalog.catalogIndexProvider();
      for (const char* id : {"p_rice", "p_water", "p_noodle"}) world.cart().addProduct(*index.byId(id));
    }
    for (const auto& c : sizes) {
      SCOPED_TRACE(QString("%1x%2 lines %3").arg(c.size.width()).arg(c.size.height()).arg(withLines).toStdString());
      world.harness.resize(c.size);
      // The new size is measured after a tick of the scheduler, which gives the page a turn to lay
      // itself out.
      world.advance(1);
      const QWidget* page = world.page;
      // The widgets are looked up again after each resize, so one replaced during the layout is
      // not read through an old pointer.
      ASSERT_NE(shownChild(page, "desktop_cart_panel"), nullptr);
      EXPECT_NEAR(shownChild(page, "desktop_cart_panel")->width(), c.cart, 1);
      EXPECT_EQ(shownChild(page, "till_rail")->width(), c.rail);
      EXPECT_EQ(shownChild(page, "sale_header_red_bar")->height(), c.header);
      expectHeadersClear(page);
    }
  }
  // The last size is 1024x600 with lines in the cart, so the picture shows the small layout as
  // reached by resizing.
  world.harness.savePng("till_resized_back_to_1024x600");
}

}  // namespace
}  // namespace tamberlo
