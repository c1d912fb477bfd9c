/*
 * Draws a one-line summary as two runs of text with an icon between them. showSort builds both
 * runs and asks for a repaint; sizeHint and paintEvent then measure them with the same font
 * metrics, arrow side and gap. A change to the spacing in one of the two has to be made in the
 * other, or the hinted width no longer fits what is painted.
 */
#include "features/admin/catalog/product_sort_summary.hpp"

#include <QPainter>

#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr int kArrowGap = 4;

}  // namespace

ProductSortSummary::ProductSortSummary(QWidget* parent) : QWidget(parent) {
  setObjectName("product_summary");
  setFont(PosTheme::thai(std::nullopt, 13, 600).font());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Ascending puts น้อย before the arrow and มาก after it; descending swaps them, so the arrow
// itself always points right.
void ProductSortSummary::showSort(const std::string& sortLabel, bool ascending, size_t count) {
  before_ = qs("เรียง: " + sortLabel + " · " + (ascending ? "น้อย" : "มาก"));
  after_ = qs(std::string(ascending ? "มาก" : "น้อย") + " · " + std::to_string(count) + " รายการ");
  update();
}

QString ProductSortSummary::text() const { return before_ + " → " + after_; }

// Three fifths of the text height in whole pixels: a height of 20 gives 12.
int ProductSortSummary::arrowSide() const { return fontMetrics().height() * 3 / 5; }

QSize ProductSortSummary::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const QMargins m = contentsMargins();
  // Runs of 100 and 80 pixels with a 12 pixel arrow need 100 + 80 + 12 + 8 = 200, margins aside.
  const int width =
      metrics.horizontalAdvance(before_) + metrics.horizontalAdvance(after_) + arrowSide() + 2 * kArrowGap;
  return {width + m.left() + m.right(), metrics.height() + m.top() + m.bottom()};
}

// Leaves the text width out, so a layout may squeeze the line and paintEvent elides what no longer
// fits.
QSize ProductSortSummary::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

void ProductSortSummary::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor ink = pos_colors::color(pos_colors::kSlate);
  painter.setPen(ink);
  const QRect area = contentsRect();
  const QFontMetrics metrics = fontMetrics();
  const int side = arrowSide();
  int x = area.left();
  painter.drawText(QRect(x, area.top(), area.width(), area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(before_, Qt::ElideRight, area.width()));
  x += metrics.horizontalAdvance(before_) + kArrowGap;
  // The arrow is drawn whole or not at all, and without it the second run is left out too.
  if (x + side > area.right()) return;
  paintMaterialIcon(painter, "arrow_forward", QRectF(x, area.top() + (area.height() - side) / 2.0, side, side), ink);
  x += side + kArrowGap;
  // QRect::right() is left + width - 1, hence the 1: an area from 0 that is 100 wide leaves 40 at
  // x = 60.
  const int rest = area.right() + 1 - x;
  if (rest <= 0) return;
  painter.drawText(QRect(x, area.top(), rest, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(after_, Qt::ElideRight, rest));
}

}  // namespace tamberlo
