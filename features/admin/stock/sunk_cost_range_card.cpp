/*
 * Paints one fixed-size card by hand and lets the button base class hold its state. The checked
 * flag chooses between the dark and the light colours, and the totals are simply the button's
 * text(), so they are set from outside like any button caption. Each paint derives its boxes from
 * rect(), top to bottom: the label line first, then the totals in what is left.
 */
#include "features/admin/stock/sunk_cost_range_card.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kCardWidth = 190;
constexpr int kCardHeight = 112;
constexpr int kMedalSide = 18;

// A small gold medal on its ribbon, for the marked ranges.
void paintSunkCostMedal(QPainter& painter, QPointF at) {
  // The translation, pen and brushes set here would otherwise carry over into the text that
  // paintEvent draws next.
  painter.save();
  painter.translate(at);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC5, 0x14, 0x36));
  painter.drawPolygon(QPolygonF({QPointF(4, 0), QPointF(8, 0), QPointF(11, 7), QPointF(7, 7)}));
  painter.setBrush(QColor(0x1D, 0x4E, 0xD8));
  painter.drawPolygon(QPolygonF({QPointF(10, 0), QPointF(14, 0), QPointF(11, 7), QPointF(7, 7)}));
  painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
  painter.drawEllipse(QPointF(9, 12), 5.5, 5.5);
  painter.restore();
}

}  // namespace

SunkCostRangeCard::SunkCostRangeCard(const QString& label, bool marked, QWidget* parent)
    : QAbstractButton(parent), label_(label), marked_(marked) {
  setCheckable(true);
  setFixedSize(kCardWidth, kCardHeight);
  setCursor(Qt::PointingHandCursor);
}

QSize SunkCostRangeCard::sizeHint() const { return QSize(kCardWidth, kCardHeight); }

void SunkCostRangeCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isChecked();
  const QColor dark = pos_colors::color(pos_colors::kInk);
  painter.setPen(QPen(selected ? dark : pos_colors::color(pos_colors::kLine), 1));
  painter.setBrush(selected ? dark : pos_colors::color(pos_colors::kWhite));
  // A one-pixel pen is centred on its path, so the box is pulled in by half a pixel to keep the
  // whole outline inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

  const QColor ink = selected ? pos_colors::color(pos_colors::kWhite) : dark;
  const QRect inner = rect().adjusted(12, 10, -12, -10);
  const QFont labelFont = PosTextStyle{.pixelSize = 14, .weight = 700}.font(font());
  const QFontMetrics labelMetrics(labelFont);
  QRect labelBox(inner.left(), inner.top(), inner.width(), labelMetrics.lineSpacing());
  if (marked_) {
    // The label gives up the medal's side and a gap of 4: the inner width is 190 - 24 = 166, so a
    // marked card has 144 left before its label is elided.
    labelBox.setRight(labelBox.right() - kMedalSide - 4);
    paintSunkCostMedal(painter, QPointF(inner.right() - kMedalSide + 1, inner.top()));
  }
  painter.setPen(ink);
  painter.setFont(labelFont);
  painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                   labelMetrics.elidedText(label_, Qt::ElideRight, labelBox.width()));

  painter.setFont(PosTextStyle{.pixelSize = 13}.font(font()));
  // QRect::bottom() is the last row inside the box, hence the + 1 before the gap of 4. The height
  // is chosen so that the totals end exactly at the bottom of the inner area.
  const QRect totals(inner.left(), labelBox.bottom() + 1 + 4, inner.width(), inner.bottom() - labelBox.bottom() - 4);
  painter.drawText(totals, Qt::AlignLeft | Qt::AlignTop, text());
}

}  // namespace tamberlo
