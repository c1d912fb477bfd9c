/*
 * Paints a channel's icon as a passive round badge or a checkable square tile, with the colours
 * taken from the active flag or the checked state. The shape given at construction fixes size,
 * focus and mouse handling.
 */
#include "features/admin/settings/payments/payment_channel_icon_tile.hpp"

#include <QPainter>

#include "domain/models/payments/payment_channel_icons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

PaymentChannelIconTile::PaymentChannelIconTile(std::string iconKey, Shape shape, QWidget* parent)
    : QAbstractButton(parent), iconKey_(std::move(iconKey)), shape_(shape) {
  setCheckable(shape_ == Shape::tile);
  setFocusPolicy(shape_ == Shape::tile ? Qt::StrongFocus : Qt::NoFocus);
  // Mouse events pass through a badge to the widget beneath it, so a click on the icon still
  // reaches the row.
  if (shape_ == Shape::badge) setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(sizeHint());
}

void PaymentChannelIconTile::setActive(bool active) {
  active_ = active;
  update();
}

QSize PaymentChannelIconTile::sizeHint() const { return shape_ == Shape::tile ? QSize(52, 52) : QSize(40, 40); }

void PaymentChannelIconTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor brand = QColor::fromRgba(pos_colors::kBrand);
  QColor tint = brand;
  tint.setAlphaF(0.12);
  // One pixel is kept free on each side so that the 2 pixel pen of a chosen tile, centred on the
  // edge, isn't clipped.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor ink;
  if (shape_ == Shape::badge) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(active_ ? tint : QColor(0xEE, 0xEF, 0xF2));
    painter.drawEllipse(box);
    ink = active_ ? brand : QColor(0x8A, 0x93, 0xA3);
  } else {
    const bool chosen = isChecked();
    painter.setPen(chosen ? QPen(brand, 2) : QPen(QColor::fromRgba(pos_colors::kLine), 1));
    painter.setBrush(chosen ? tint : QColor(Qt::white));
    painter.drawRoundedRect(box, 12, 12);
    ink = chosen ? brand : QColor::fromRgba(pos_colors::kInk);
  }
  // A 52 pixel tile has a 50 pixel box, so the inset is 13 and the glyph gets 24 pixels.
  const double inset = box.width() * 0.26;
  if (const auto glyph = MaterialIcon::find(materialIconName(PaymentChannelIcons::iconFor(iconKey_))))
    paintMaterialIcon(painter, *glyph, box.adjusted(inset, inset, -inset, -inset), ink);
}

}  // namespace tamberlo
