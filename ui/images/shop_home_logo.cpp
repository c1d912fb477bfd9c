/*
 * Draws a square button with a gradient tile and sets a logo widget in its centre. The button
 * handles the clicks, focus and hover itself and tints the tile to match, while the child only
 * draws the logo.
 */
#include "ui/images/shop_home_logo.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/images/shop_header_logo.hpp"

namespace tamberlo {

// A size below 44 is raised to 44, so the tap area does not shrink with it.
ShopHomeLogo::ShopHomeLogo(ShopLogoSource source, std::function<void()> onTap, int size, double cornerRadius,
                           int logoSize, QWidget* parent)
    : QAbstractButton(parent), side_(std::max(size, 44)), radius_(cornerRadius) {
  setObjectName("shop_home_logo");
  setFixedSize(side_, side_);
  setToolTip("กลับหน้าขาย");
  setAccessibleName("โลโก้ร้าน กลับหน้าขาย");
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  logo_ = new ShopHeaderLogo(std::move(source), logoSize, this);
  // Lets clicks on the logo reach the button underneath.
  logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Adds 3 pixels on each side: with a side of 44 and a logo of 24, the box is 30 and starts at 7.
  const int box = logoSize + 6;
  logo_->setGeometry((side_ - box) / 2, (side_ - box) / 2, box, box);
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void ShopHomeLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel centres the one-pixel outline on whole pixels and keeps it inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, radius_, radius_);
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, QColor::fromRgba(0x33FFFFFF));
  fill.setColorAt(1, QColor::fromRgba(0x10000000));
  p.fillPath(shape, fill);
  // Only one tint applies: pressed wins over focus, and focus over hover.
  if (isDown()) {
    p.fillPath(shape, QColor::fromRgba(0x44FFFFFF));
  } else if (hasFocus()) {
    p.fillPath(shape, QColor::fromRgba(0x33FFFFFF));
  } else if (hovered_) {
    p.fillPath(shape, QColor::fromRgba(0x24FFFFFF));
  }
  p.setPen(QPen(QColor::fromRgba(0x66FFFFFF), 1));
  p.drawPath(shape);
}

void ShopHomeLogo::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ShopHomeLogo::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace tamberlo
