/*
 * Opens the product picture dialog in a test window and checks its size, closing, zooming and
 * fallback, then checks the decoder by itself. The fixture's open() shows the dialog for an
 * address, runs the scheduler until loading ends and returns the widget found by its object name.
 * The future kept in closed tells a test whether the dialog has gone. Good pictures are made in
 * memory as data URLs, so their exact dimensions are known and no network is needed.
 */
#include "ui/images/product_image_preview.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "tests/support/escape_key.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/images/zoomable_image_view.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

QString pngDataUrl(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x2E, 0x7D, 0x32));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

class ProductImagePreviewTest : public ::testing::Test {
 protected:
  // Returns null when no preview is found, so a caller can assert on the result before using it.
  // Each call overwrites closed, which therefore follows the latest dialog only.
  ProductImagePreview* open(const QString& address) {
    closed = showProductImagePreview(page, harness.scheduler(), address);
    harness.settle();
    auto* preview = harness.window().findChild<ProductImagePreview*>("product_image_preview");
    if (preview) harness.scheduler().runUntil([preview] { return !preview->loading(); });
    harness.settle();
    return preview;
  }

  // Must stay above page, whose initializer mounts a widget through it: members are initialized in
  // the order they are declared.
  WidgetHarness harness{{1366, 768}};
  QWidget* page = harness.mount(new QWidget);
  Future<void> closed = Future<void>::done();
};

TEST_F(ProductImagePreviewTest, OpensTitledAtItsSizeAndCloses) {
  ProductImagePreview* preview = open(pngDataUrl({3200, 1600}));
  ASSERT_TRUE(preview);
  // The window is 768 high: 768 × 0.8 is 614.4, which becomes 614 whole pixels.
  EXPECT_EQ(preview->size(), QSize(800, 614)) << "800 wide, 80 % of the window's height";
  EXPECT_EQ(preview->findChild<QLabel*>("product_image_preview_title")->text(), "รูปสินค้า");
  auto* close = preview->findChild<QToolButton*>("product_image_preview_close");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->toolTip(), "ปิดรูปสินค้า");
  ZoomableImageView* view = preview->view();
  ASSERT_TRUE(view->hasImage());
  // Fitted inside its box, keeping the picture's 2:1 shape.
  const QRectF fitted = view->imageRect();
  EXPECT_DOUBLE_EQ(fitted.width(), view->width());
  EXPECT_DOUBLE_EQ(fitted.height(), view->width() / 2.0);
  harness.savePng("product_image_preview");
  // The future must still be pending here, or the check after the click would prove nothing.
  EXPECT_FALSE(closed.isDone());
  harness.click(close);
  EXPECT_TRUE(closed.isDone());
  EXPECT_FALSE(harness.window().findChild<ProductImagePreview*>("product_image_preview"));
}

TEST_F(ProductImagePreviewTest, EscClosesItAsItsCloseButtonDoes) {
  ASSERT_TRUE(open(pngDataUrl({640, 480})));
  testing::pressEscape(harness.window());
  harness.settle();
  EXPECT_TRUE(closed.isDone());
  EXPECT_FALSE(harness.window().findChild<ProductImagePreview*>("product_image_preview"));
}

TEST_F(ProductImagePreviewTest, ZoomsAtThePointAndPansOnlyWithinThePicture) {
  ZoomableImageView* view = open(pngDataUrl({1200, 1200}))->view();
  const QRectF fitted = view->imageRect();
  // The anchor lies off the centre on purpose. A zoom that ignored the point and worked around the
  // middle would shift it and fail below.
  const QPointF anchor = fitted.center() + QPointF(50, 40);
  // Gives the anchor's place as a fraction of the picture, which can be compared across zoom
  // levels. In a picture 500 wide, a point 50 right of the centre is at (250 + 50) / 500 = 0.6.
  auto share = [&anchor](const QRectF& r) {
    return QPointF((anchor.x() - r.left()) / r.width(), (anchor.y() - r.top()) / r.height());
  };
  const QPointF before = share(fitted);
  view->zoomAt(2, anchor);
  EXPECT_DOUBLE_EQ(view->zoom(), 2);
  EXPECT_DOUBLE_EQ(view->imageRect().width(), fitted.width() * 2);
  // The picture's point under the anchor stays where it was.
  EXPECT_NEAR(share(view->imageRect()).x(), before.x(), 1e-9);
  EXPECT_NEAR(share(view->imageRect()).y(), before.y(), 1e-9);
  // 10000 is far more than the doubled picture can move, so the edges show the clamp and not the
  // requested distance.
  view->panBy({10000, 10000});
  EXPECT_NEAR(view->imageRect().top(), 0, 1e-6) << "no gap above the picture";
  EXPECT_NEAR(view->imageRect().left(), 0, 1e-6) << "no gap left of the picture";
  view->zoomAt(100, anchor);
  EXPECT_DOUBLE_EQ(view->zoom(), ZoomableImageView::kMaxZoom);
  view->zoomAt(0.1, anchor);
  EXPECT_DOUBLE_EQ(view->zoom(), 1);
  // Back at zoom 1 the rectangle must equal the fitted one exactly, so no offset from the earlier
  // pan survives.
  EXPECT_EQ(view->imageRect(), fitted);
}

TEST_F(ProductImagePreviewTest, WhatDoesNotOpenShowsTheFallback) {
  TempFolder temp;
  const QString garbage = QString::fromStdString((temp.path() / "broken.jpg").string());
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  // The addresses fail in different ways: content that is no picture, a path without a file, bad
  // base64, a web address and an empty string. The dialog must still open for each.
  const QString cases[] = {garbage, QString::fromStdString((temp.path() / "missing.jpg").string()),
                           "data:image/png;base64,@@@", "https://example.com/p.jpg", ""};
  for (const QString& address : cases) {
    ProductImagePreview* preview = open(address);
    ASSERT_TRUE(preview) << address.toStdString();
    EXPECT_FALSE(preview->view()->hasImage()) << address.toStdString();
    EXPECT_EQ(preview->view()->fallbackText(), "เปิดรูปไม่ได้") << address.toStdString();
    if (address == garbage) harness.savePng("product_image_preview_failed");
    // Closes this dialog before the next round, because open() searches by object name and could
    // otherwise find the old one.
    harness.click(preview->findChild<QToolButton*>("product_image_preview_close"));
  }
}

TEST(ProductImagePreviewDecode, ALargePictureIsDecodedWithinSixteenHundred) {
  QImage image(3200, 2400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  // 3200 × 2400 is halved to 1600 × 1200, which keeps its 4:3 shape. The 300 × 200 picture further
  // down already fits and must not be enlarged.
  EXPECT_EQ(ProductImagePreview::decode(bytes).size(), QSize(1600, 1200));
  image = QImage(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  bytes.clear();
  // The first buffer still stands at the end of the JPEG data, so the emptied array gets a new
  // buffer that writes from position 0.
  QBuffer small(&bytes);
  small.open(QIODevice::WriteOnly);
  image.save(&small, "PNG");
  EXPECT_EQ(ProductImagePreview::decode(bytes).size(), QSize(300, 200));
  EXPECT_TRUE(ProductImagePreview::decode("nonsense").isNull());
}

}  // namespace
}  // namespace tamberlo
