/*
 * Checks the product card's photo and category badge on a mounted till page. The fixture stocks
 * one product with a picture and one without, finds the visible photo and sends it a long press,
 * which must open a preview for the first and nothing for the second. The badge test draws the
 * pill into an image and reads single pixels.
 */
#include "features/till/shelf/till_shelf_card.hpp"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QToolButton>

#include "tests/features/till/till_page_world.hpp"
#include "ui/controls/pos_pill_badge.hpp"
#include "ui/images/product_image_preview.hpp"
#include "ui/images/till_product_thumb.hpp"
#include "ui/images/zoomable_image_view.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

using testing::TillPageWorld;

class TillShelfCardTest : public ::testing::Test {
 protected:
  // The picture is a data URL, so no server is needed. Stock goes in before the page is mounted.
  TillShelfCardTest() {
    Product tea = testing::tillProduct("p_tea", "ชาเย็น", 20);
    tea.imageUrl = testing::photoDataUrl(QColor(0xF5, 0x9E, 0x0B));
    world.stock({tea, testing::tillProduct("p_rice", "ข้าวสาร", 50)});
    world.mount();
  }
  // The tree can hold several widgets of this name, some hidden, so just a visible one counts.
  // Tries 50 times, advancing 100 after each miss, then gives null, which callers must check.
  TillProductThumb* photoOf(const QString& id) {
    for (int i = 0; i < 50; ++i) {
      for (auto* thumb : world.harness.window().findChildren<TillProductThumb*>("product_photo_viewport_" + id)) {
        if (thumb->isVisible()) return thumb;
      }
      world.advance(100);
    }
    return nullptr;
  }
  // Sends the context menu event straight to the photo, at its centre in both local and global
  // coordinates, in place of holding a pointer down.
  void longPress(QWidget* photo) {
    const QPoint at = photo->rect().center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, photo->mapToGlobal(at));
    QCoreApplication::sendEvent(photo, &press);
    world.harness.settle();
  }
  ProductImagePreview* preview() {
    return world.harness.window().findChild<ProductImagePreview*>("product_image_preview");
  }

  TillPageWorld world{{1366, 768}};
};

TEST_F(TillShelfCardTest, ALongPressOnThePhotoOpensItsPreviewAndAddsNothing) {
  TillProductThumb* photo = photoOf("p_tea");
  ASSERT_TRUE(photo);
  EXPECT_TRUE(photo->hasImage());
  longPress(photo);
  ProductImagePreview* shown = preview();
  ASSERT_TRUE(shown);
  // The preview loads after it opens, so the scheduler has to run before its image can be checked.
  world.harness.scheduler().runUntil([shown] { return !shown->loading(); });
  world.harness.settle();
  EXPECT_TRUE(shown->view()->hasImage());
  // The press must not also count as a tap that sells the product.
  EXPECT_TRUE(world.cart().state().lines.empty());
  world.harness.savePng("till_product_photo_preview");
  world.harness.click(shown->findChild<QToolButton*>("product_image_preview_close"));
  EXPECT_FALSE(preview());
}

TEST_F(TillShelfCardTest, ACardWithoutAPhotoHasNoPreview) {
  TillProductThumb* photo = photoOf("p_rice");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->fallbackText(), "ยังไม่มีรูป");
  longPress(photo);
  EXPECT_FALSE(preview());
}

// The category badge: a pale pink pill on the photo, its text on one line
// and cut with "…" on a narrow till.
TEST(TillShelfCardBadgeTest, TheCategoryIsAPalePillCutWithAnEllipsis) {
  // A small window and a long category name together force the cut.
  TillPageWorld world({1024, 600});
  world.stock({testing::tillProduct("p_soap", "สบู่สมุนไพร", 25, {}, "ของใช้ในบ้านและเครื่องครัวทุกชนิด")});
  world.mount();
  world.advance(100);
  PosPillBadge* badge = nullptr;
  for (auto* shown : world.harness.window().findChildren<PosPillBadge*>("product_category_p_soap")) {
    // Hidden badges of the same name are passed over.
    if (shown->isVisible()) badge = shown;
  }
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->shownText().endsWith(QStringLiteral("…"))) << badge->shownText().toStdString();
  QImage drawn(badge->size(), QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  // Leaving out the window background flag keeps undrawn pixels transparent. With it, the corner
  // could be filled and the check for a rounded pill would fail.
  badge->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "a rounded corner, not a square box";
  // Two pixels in at half height lies past the rounded edge, so this reads the pill's own fill.
  EXPECT_EQ(drawn.pixelColor(2, drawn.height() / 2), pos_colors::color(pos_colors::kBrandPale));
}

}  // namespace
}  // namespace tamberlo
