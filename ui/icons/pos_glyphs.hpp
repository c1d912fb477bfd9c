#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace tamberlo {

// The kit's line icons, drawn as vectors so they stay sharp at any size and
// need no icon font.
enum class PosGlyph {
  arrowBack,
  close,
  check,
  calendar,
  dateRange,
  expandMore,
  cropSquare,
  fullImage,
  openInNew,
  copy,
  adminPanel,
  storefront,
  storefrontOutline,
  flask,
  save,
  privacy,
  lock,
  cart,
  search,
  scanner,
  download,
  arrowUpward,
  arrowDownward,
  arrowForward,
  bin,
  sparkle,
  schedule,
  sortByAlpha,
  payments,
  sell,
  inventory,
  ruler,
};

void paintGlyph(QPainter& painter, PosGlyph glyph, const QRectF& box, const QColor& color);
QPixmap glyphPixmap(PosGlyph glyph, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon glyphIcon(PosGlyph glyph, const QColor& color, int size = 24);

}  // namespace tamberlo
