#include "ui/icons/till_icons.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tamberlo {
namespace {

QImage tillIconImage(std::string_view name) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintTillIcon(painter, name, QRectF(8, 8, 32, 32), QColor(200, 20, 40));
  return image;
}

// Screens tell a slip from a long receipt by the icon alone (a credit note
// beside a tax invoice), so the two names draw two pictures.
TEST(TillIconsTest, TheReceiptAndTheLongReceiptDrawApart) {
  const QImage slip = tillIconImage("receipt");
  const QImage longReceipt = tillIconImage("receipt_long");
  EXPECT_NE(slip, tillIconImage("unknown-name")) << "the slip is an icon of its own, not the dot";
  EXPECT_NE(slip, longReceipt);
}

}  // namespace
}  // namespace tamberlo
