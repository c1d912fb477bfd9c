/*
 * Takes a crop page from opening to closing with a codec that answers on demand. The prepared
 * photo enables the buttons and sets a centred square; confirming asks the codec for a crop, and
 * its answer closes the page with the result. The tests put drags, errors, repeated clicks or an
 * early close between these steps. The harness settles after each answer so that the page has
 * taken it in before it is checked.
 */
#include "ui/images/product_image_crop_page.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "core/shell_errors.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/images/product_crop_canvas.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::WidgetHarness;

ImageBytes photoPng(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(0xF5, 0xB0, 0x41));
  g.setColorAt(1, QColor(0x2E, 0x7D, 0x32));
  p.fillRect(image.rect(), g);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), h / 4.0, h / 4.0);
  // Painting must be finished before the image is read for encoding.
  p.end();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ImageBytes(out.begin(), out.end());
}

// Answers when the test says so.
class FakeCodec : public ProductImageCodec {
 public:
  explicit FakeCodec(Scheduler& s) : ProductImageCodec(s) {}
  // The bytes are ignored, so the fixture can pass three that are no image. There is one promise
  // for the whole life of the codec, so a test answers the preparation once.
  Future<PreparedCropImage> prepareCrop(ImageBytes) override { return prepared.future(); }
  Future<ProductImageResult> crop(ImageBytes, CropRect rect) override {
    ++crops;
    lastRect = rect;
    // Each request gets a promise of its own, since one that already has an answer cannot serve a
    // second try. Tests must therefore confirm first and answer cropped afterwards.
    cropped = Promise<ProductImageResult>();
    return cropped.future();
  }
  void answerPrepared(int w, int h) { prepared.setValue(PreparedCropImage{photoPng(w, h), w, h}); }

  Promise<PreparedCropImage> prepared;
  Promise<ProductImageResult> cropped;
  int crops = 0;
  CropRect lastRect;
};

class ProductImageCropPageTest : public ::testing::Test {
 protected:
  ProductImageCropPageTest() {
    h.mount(new QLabel("แก้ไขสินค้า"));
    // The future completes when the page closes: with the cropped image after a successful crop,
    // or with an empty optional after cancelling or going back.
    result = ProductImageCropPage::open(&h.navigator(), h.scheduler(), codec, {1, 2, 3});
    h.settle();
    page = qobject_cast<ProductImageCropPage*>(h.navigator().top()->content());
  }
  QPushButton* button(const char* name) { return page->findChild<QPushButton*>(name); }

  // The order of the members matters: the codec is built with the harness's scheduler, so the
  // harness has to come first.
  WidgetHarness h{{480, 760}};
  FakeCodec codec{h.scheduler()};
  Future<std::optional<ProductImageResult>> result;
  ProductImageCropPage* page = nullptr;
};

TEST_F(ProductImageCropPageTest, OpensOnTheCentredSquare) {
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isLoaded());
  EXPECT_FALSE(button("product_crop_confirm")->isEnabled());
  codec.answerPrepared(400, 300);
  h.settle();
  EXPECT_TRUE(page->isLoaded());
  // For a 400 × 300 photo the square leaves 50 / 400 = 0.125 free on either side.
  EXPECT_DOUBLE_EQ(page->crop().left, 0.125);
  EXPECT_DOUBLE_EQ(page->crop().right, 0.875);
  EXPECT_DOUBLE_EQ(page->crop().top, 0);
  EXPECT_DOUBLE_EQ(page->crop().bottom, 1);
  EXPECT_TRUE(button("product_crop_confirm")->isEnabled());
  EXPECT_EQ(button("product_crop_confirm")->text(), "ใช้รูปนี้");
  h.savePng("crop_page");
  h.click(button("product_crop_full"));
  EXPECT_EQ(page->crop(), (CropRect{0, 0, 1, 1}));
  h.click(button("product_crop_square"));
  EXPECT_DOUBLE_EQ(page->crop().left, 0.125);
}

TEST_F(ProductImageCropPageTest, DragsMoveAndResizeTheFrame) {
  codec.answerPrepared(400, 300);
  h.settle();
  ProductCropCanvas* canvas = page->canvas();
  const QRectF frame = canvas->frameRect();
  const QPoint inside = frame.center().toPoint();
  QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
  // Far more than the frame can travel, so the crop must be held at the left edge with its width
  // of 0.875 - 0.125 = 0.75.
  QTest::mouseMove(canvas, inside + QPoint(-1000, 0));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(-1000, 0));
  EXPECT_DOUBLE_EQ(page->crop().left, 0) << "stops at the edge";
  EXPECT_NEAR(page->crop().width(), 0.75, 1e-9) << "with its size kept";

  // The first drag moved the frame, so its place is read again. A point 5 pixels in from the
  // corner both ways is about 7 away, well within reach of the handle.
  const QPoint corner = canvas->frameRect().bottomRight().toPoint() - QPoint(5, 5);
  QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
  QTest::mouseMove(canvas, corner + QPoint(-60, -60));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(-60, -60));
  EXPECT_LT(page->crop().width(), 0.75);
  // Dragging the bottom right corner leaves the left edge where the first drag put it.
  EXPECT_DOUBLE_EQ(page->crop().left, 0);
}

TEST_F(ProductImageCropPageTest, UnreadablePhotoShowsTheErrorAndOnlyCancelWorks) {
  codec.prepared.setError(StateError("อ่านไฟล์รูปไม่ได้"));
  h.settle();
  EXPECT_EQ(page->findChild<QLabel*>("product_crop_error")->text(), "เปิดรูปไม่ได้ กรุณาเลือกรูปใหม่");
  EXPECT_FALSE(button("product_crop_square")->isEnabled());
  EXPECT_FALSE(button("product_crop_full")->isEnabled());
  EXPECT_FALSE(button("product_crop_confirm")->isEnabled());
  h.savePng("crop_page_error");
  h.click(button("product_crop_cancel"));
  // Checked before get(), which needs a finished future.
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(result.get().has_value());
}

TEST_F(ProductImageCropPageTest, ConfirmTwiceCropsOnceAndClosesWithTheResult) {
  codec.answerPrepared(400, 300);
  h.settle();
  button("product_crop_confirm")->click();
  button("product_crop_confirm")->click();
  // A click does nothing on a disabled button, so the direct call also checks that the page itself
  // ignores a second request while one is running.
  page->save();
  EXPECT_EQ(codec.crops, 1);
  EXPECT_EQ(button("product_crop_confirm")->text(), "กำลังครอบรูป…");
  EXPECT_FALSE(button("product_crop_cancel")->isEnabled());
  EXPECT_DOUBLE_EQ(codec.lastRect.left, 0.125);
  codec.cropped.setValue(ProductImageResult{{9, 9}, "data:image/jpeg;base64,CQk="});
  h.settle();
  ASSERT_TRUE(result.isDone());
  ASSERT_TRUE(result.get().has_value());
  EXPECT_EQ(result.get()->dataUrl, "data:image/jpeg;base64,CQk=");
  // Only the label mounted by the fixture is left on the navigator.
  EXPECT_EQ(h.navigator().depth(), 1);
}

TEST_F(ProductImageCropPageTest, FailedCropShowsANoticeAndKeepsTheFrame) {
  codec.answerPrepared(400, 300);
  h.settle();
  h.click(button("product_crop_full"));
  h.click(button("product_crop_confirm"));
  codec.cropped.setError(StateError("อ่านไฟล์รูปไม่ได้"));
  h.settle();
  EXPECT_FALSE(page->isSaving());
  // The full crop chosen before the failure is still there, not the square the page opened with.
  EXPECT_EQ(page->crop(), (CropRect{0, 0, 1, 1}));
  ASSERT_NE(h.notices().currentCard(), nullptr);
  EXPECT_EQ(h.notices().currentCard()->content()->text(), "ครอบรูปไม่สำเร็จ กรุณาลองใหม่");
  h.savePng("crop_page_failed_notice");
  h.advance(4s);
  EXPECT_EQ(h.notices().currentCard(), nullptr);
  h.click(button("product_crop_confirm"));
  // The first request ended in an error, so this one reaches the codec as a new call.
  EXPECT_EQ(codec.crops, 2) << "the user can try again";
}

TEST_F(ProductImageCropPageTest, ACropArrivingAfterThePageClosedIsDropped) {
  codec.answerPrepared(400, 300);
  h.settle();
  h.click(button("product_crop_confirm"));
  // The back button still works while a crop is running, although the cancel button is disabled
  // then. Leaving this way completes the result as empty.
  page->findChild<PosBackButton*>()->button()->click();
  h.settle();
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(result.get().has_value());
  codec.cropped.setValue(ProductImageResult{{1}, "data:image/jpeg;base64,AQ=="});
  h.settle();
  // The late answer must not close anything more: the depth stays at 1, with the page underneath
  // in place.
  EXPECT_EQ(h.navigator().depth(), 1);
}

}  // namespace
}  // namespace tamberlo
