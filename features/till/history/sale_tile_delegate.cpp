#include "features/till/history/sale_tile_delegate.hpp"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

#include "features/till/history/sales_history_model.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr QRgb kVoidGrey = 0xFF8A94A6;

QFont tileFont(int pixelSize, int weight, bool strike = false) {
  QFont font = PosTheme::thai(std::nullopt, pixelSize, weight).font();
  font.setStrikeOut(strike);
  return font;
}

void paintKindIcon(QPainter& p, const Sale& sale, const QRectF& box) {
  if (sale.status == SaleStatus::voided)
    paintMaterialIcon(p, "block", box, QColor::fromRgba(kVoidGrey));
  else if (sale.returnInfo)
    paintMaterialIcon(p, "undo", box, QColor::fromRgba(pos_colors::kBrand));
  else
    paintMaterialIcon(p, "receipt_long", box, QColor::fromRgba(pos_colors::kBrand));
}

// The card behind a tile, drawn once for each size and state: stroking the
// rounded outline is half of a tile's paint. A margin of one pixel keeps
// the outline's edge, which straddles the card's bounds.
QPixmap tileCard(QSizeF size, bool hovered, qreal ratio) {
  const QSize room(qCeil(size.width()) + 2, qCeil(size.height()) + 2);
  const QString key =
      QString("sale-tile-card:%1x%2:%3:%4").arg(room.width()).arg(room.height()).arg(hovered).arg(ratio);
  QPixmap card;
  if (QPixmapCache::find(key, &card)) return card;
  card = QPixmap(room * ratio);
  card.setDevicePixelRatio(ratio);
  card.fill(Qt::transparent);
  QPainter p(&card);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(pos_colors::kLine), 1));
  p.setBrush(hovered ? QColor::fromRgba(pos_colors::kTableHeading) : QColor::fromRgba(pos_colors::kWhite));
  p.drawRoundedRect(QRectF(QPointF(1, 1), size), 12, 12);
  p.end();
  QPixmapCache::insert(key, card);
  return card;
}

}  // namespace

QString saleTileStatus(const Sale& sale) {
  if (sale.status == SaleStatus::voided) return "ยกเลิกแล้ว";
  if (sale.returnInfo) return "คืนสินค้า";
  if (sale.hasReturns()) return "มีการคืนสินค้า";
  return {};
}

QSize SaleTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, kTileHeight}; }

void SaleTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const SalesHistoryModel*>(index.model());
  const SaleRow sale = model ? model->saleAt(index.row()) : nullptr;
  if (!sale) return;
  QPainter& p = *painter;
  p.save();
  // A tile spans the view, whatever width the view laid it out with.
  QRect row = option.rect;
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) row.setWidth(view->viewport()->width());
  const QRectF card = QRectF(row).adjusted(12, 4, -12, -4);
  const bool hovered = option.state & QStyle::State_MouseOver;
  p.drawPixmap(card.topLeft() - QPointF(1, 1), tileCard(card.size(), hovered, p.device()->devicePixelRatioF()));
  p.setRenderHint(QPainter::Antialiasing);

  const bool voided = sale->status == SaleStatus::voided;
  paintKindIcon(p, *sale, QRectF(card.left() + 14, card.center().y() - 14, 28, 28));

  const QString amount = "฿" + historyMoney(sale->total);
  const QFont amountFont = tileFont(17, 700);
  const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
  const QRectF amountBox(card.right() - 16 - amountWidth, card.top(), amountWidth, card.height());
  p.setFont(amountFont);
  p.setPen(voided ? QColor::fromRgba(kVoidGrey) : QColor::fromRgba(pos_colors::kInk));
  p.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, amount);

  const qreal left = card.left() + 56;
  const qreal width = amountBox.left() - 12 - left;
  qreal y = card.top() + 10;
  const QFont titleFont = tileFont(16, 700, voided);
  p.setFont(titleFont);
  p.setPen(voided ? QColor::fromRgba(kVoidGrey) : QColor::fromRgba(pos_colors::kInk));
  const QFontMetricsF titleMetrics(titleFont);
  const QString title = titleMetrics.elidedText(qs(sale->receiptNo), Qt::ElideRight, width * 2 - 8);
  const QRectF titleBox(left, y, width, titleMetrics.lineSpacing() * 2);
  QRectF used;
  p.drawText(titleBox, Qt::TextWrapAnywhere, title, &used);
  y += std::min(used.height(), titleBox.height()) + 2;

  const QFont small = tileFont(13, 400);
  const QFontMetricsF smallMetrics(small);
  p.setFont(small);
  p.setPen(QColor::fromRgba(pos_colors::kSlate));
  auto line = [&](const QString& text, const QColor& color) {
    if (y + smallMetrics.height() > card.bottom() - 4) return;
    p.setPen(color);
    p.drawText(QRectF(left, y, width, smallMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               smallMetrics.elidedText(text, Qt::ElideRight, width));
    y += smallMetrics.lineSpacing();
  };
  line(historyTime(sale->createdAt) + " · " + QString::number(sale->lines.size()) + " รายการ",
       QColor::fromRgba(pos_colors::kSlate));
  if (sale->memberName && !sale->memberName->empty()) line(qs(*sale->memberName), QColor::fromRgba(pos_colors::kSlate));
  if (const QString status = saleTileStatus(*sale); !status.isEmpty()) {
    line(status, voided ? QColor::fromRgba(kVoidGrey) : QColor::fromRgba(pos_colors::kBrand));
  }
  p.restore();
}

}  // namespace tamberlo
