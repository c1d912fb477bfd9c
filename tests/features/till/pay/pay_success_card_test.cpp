/*
 * Paints the success card over a dark parent and reads single pixels, to prove that the card
 * leaves its corners unpainted.
 */
#include "features/till/pay/pay_success_card.hpp"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

TEST(PaySuccessCardTest, TheRoundedCornersShowTheScrimBehind) {
  testing::testApplication();
  QWidget scrim;
  scrim.resize(600, 500);
  // Without this the parent would not fill itself with the palette's dark colour, and the corners
  // would have nothing known to show.
  scrim.setAutoFillBackground(true);
  QPalette palette = scrim.palette();
  const QColor dark(0x20, 0x20, 0x20);
  palette.setColor(QPalette::Window, dark);
  scrim.setPalette(palette);
  auto* card = new PaySuccessCard(
      std::string("261217010001"), 5.0, [] {}, &scrim);
  card->place(scrim.rect());
  const QImage image = scrim.grab().toImage();
  const QRect face = card->geometry();
  // A QRect's right and bottom are its last pixels inside, so all four points lie on the card.
  for (const QPoint corner : {face.topLeft(), face.topRight(), face.bottomLeft(), face.bottomRight()}) {
    EXPECT_EQ(image.pixelColor(corner), dark) << corner.x() << "," << corner.y();
  }
  // The card itself is white inside its corners.
  EXPECT_EQ(image.pixelColor(face.center().x(), face.top() + 8), QColor(Qt::white));
}

}  // namespace
}  // namespace tamberlo
