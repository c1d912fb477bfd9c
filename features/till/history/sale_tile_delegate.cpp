/*
 * Draws the bills of the history list as card tiles and tells the view how tall they are. sizeHint
 * and paint both take the bill from the model by row and derive the card's width from the view, so
 * the height promised matches the texts drawn later. Measuring goes a cheaper way that counts
 * lines, while painting builds the strings and colours as well. Both read the fonts made once in
 * the constructor, and the card backgrounds are shared through Qt's global pixmap cache.
 */
#include "features/till/history/sale_tile_delegate.hpp"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>
#include <algorithm>
#include <cmath>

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

}  // namespace

// The metrics are built from the fonts declared above them. Members are initialised in order of
// declaration, so the fonts must stay first.
struct SaleTileDelegate::Fonts {
  QFont amount = tileFont(17, 700);
  QFont title = tileFont(16, 700);
  QFont voidedTitle = tileFont(16, 700, true);
  QFont small = tileFont(13, 400);
  QFontMetricsF amountMetrics{amount};
  QFontMetricsF titleMetrics{title};
  QFontMetricsF voidedTitleMetrics{voidedTitle};
  QFontMetricsF smallMetrics{small};
};

namespace {

// Voided is tested first, so a return bill that was voided shows the block icon and not the undo
// one.
void paintKindIcon(QPainter& p, const Sale& sale, const QRectF& box) {
  if (sale.status == SaleStatus::voided)
    paintMaterialIcon(p, "block", box, QColor::fromRgba(kVoidGrey));
  else if (sale.returnInfo)
    paintMaterialIcon(p, "undo", box, QColor::fromRgba(pos_colors::kBrand));
  else
    paintMaterialIcon(p, "receipt_long", box, QColor::fromRgba(pos_colors::kBrand));
}

// Room around the card, and around the texts inside it.
constexpr qreal kCardMargin = 4;
constexpr qreal kTextPad = 10;
constexpr qreal kMinCardHeight = SaleTileDelegate::kShortestTile - 2 * kCardMargin;

// What a tile writes, and the width its texts get beside the icon and the amount.
struct TileText {
  QString title;
  QString amount;
  QList<std::pair<QString, QColor>> lines;
  qreal left = 0;
  qreal width = 0;
  int titleLines = 1;
};

// Where a tile's number goes: beside the icon, left of the amount.
struct TileTitleBox {
  QString amount;
  qreal left = 0;
  qreal width = 0;
};

// Splits the card between number and amount. For a card from 12 to 412 and an amount 60 wide, left
// is 68, the amount takes 64 and the number gets 412 - 16 - 64 - 12 - 68 = 252. The width never
// falls below 1, however narrow the card or long the amount.
TileTitleBox tileTitleBox(const Sale& sale, const QRectF& card, const SaleTileDelegate::Fonts& fonts) {
  TileTitleBox box{.amount = "฿" + historyMoney(sale.total), .left = card.left() + 56};
  const qreal amountWidth = fonts.amountMetrics.horizontalAdvance(box.amount) + 4;
  box.width = std::max<qreal>(1, card.right() - 16 - amountWidth - 12 - box.left);
  return box;
}

const QFontMetricsF& titleMetricsOf(const Sale& sale, const SaleTileDelegate::Fonts& fonts) {
  return sale.status == SaleStatus::voided ? fonts.voidedTitleMetrics : fonts.titleMetrics;
}

// The number on one line, or elided to two.
int titleLinesOf(const QString& title, qreal width, const QFontMetricsF& metrics) {
  return metrics.horizontalAdvance(title) > width ? 2 : 1;
}

bool showsMember(const Sale& sale) { return sale.memberName && !sale.memberName->empty(); }

// The lines under the number: time and count, member, status.
int smallLineCount(const Sale& sale) {
  // Must count exactly the lines tileText appends, under the same conditions. A line added there
  // and not here would be drawn past the bottom of the card.
  return 1 + (showsMember(sale) ? 1 : 0) + (saleTileStatus(sale).isEmpty() ? 0 : 1);
}

TileText tileText(const Sale& sale, const QRectF& card, const SaleTileDelegate::Fonts& fonts) {
  const bool voided = sale.status == SaleStatus::voided;
  TileTitleBox box = tileTitleBox(sale, card, fonts);
  TileText text{.amount = std::move(box.amount), .left = box.left, .width = box.width};
  const QFontMetricsF& titleMetrics = titleMetricsOf(sale, fonts);
  // Elided to two lines' worth of width less 8, because the first line may break a little short of
  // its full width. A width of 252 gives 496.
  text.title = titleMetrics.elidedText(qs(sale.receiptNo), Qt::ElideRight, text.width * 2 - 8);
  text.titleLines = titleLinesOf(text.title, text.width, titleMetrics);
  const QColor slate = QColor::fromRgba(pos_colors::kSlate);
  text.lines.append({historyTime(sale.createdAt) + " · " + QString::number(sale.lines.size()) + " รายการ", slate});
  if (showsMember(sale)) text.lines.append({qs(*sale.memberName), slate});
  if (const QString status = saleTileStatus(sale); !status.isEmpty()) {
    text.lines.append({status, QColor::fromRgba(voided ? kVoidGrey : pos_colors::kBrand)});
  }
  return text;
}

// The card as tall as its texts, never shorter than the icon wants.
qreal cardHeight(int titleLines, int smallLines, const SaleTileDelegate::Fonts& fonts) {
  // The plain title metrics serve voided bills too, and paint uses the same ones for the title's
  // height. With line spacings of 22 and 17, one title line and two small ones give 10 + 22 + 2 +
  // 34 + 10 = 78. The lower bound is 64 - 8 = 56.
  const qreal title = fonts.titleMetrics.lineSpacing() * titleLines;
  const qreal lines = fonts.smallMetrics.lineSpacing() * smallLines;
  return std::max(kMinCardHeight, kTextPad + title + 2 + lines + kTextPad);
}

// The card's height without the texts a paint needs: a year of bills asks
// it of every tile. A number that fits the line is not elided first, which
// gives the same count of lines.
qreal cardHeight(const Sale& sale, const QRectF& card, const SaleTileDelegate::Fonts& fonts) {
  const TileTitleBox box = tileTitleBox(sale, card, fonts);
  const QFontMetricsF& metrics = titleMetricsOf(sale, fonts);
  const QString number = qs(sale.receiptNo);
  const int titleLines =
      metrics.horizontalAdvance(number) <= box.width
          ? 1
          : titleLinesOf(metrics.elidedText(number, Qt::ElideRight, box.width * 2 - 8), box.width, metrics);
  return cardHeight(titleLines, smallLineCount(sale), fonts);
}

// The card behind a tile, drawn once for each size and state: stroking the
// rounded outline is half of a tile's paint. A margin of one pixel keeps
// the outline's edge, which straddles the card's bounds.
QPixmap tileCard(QSizeF size, bool hovered, qreal ratio) {
  // One spare pixel on each side after rounding up, so a card of 400 by 78 gets a room of 402 by
  // 80.
  const QSize room(qCeil(size.width()) + 2, qCeil(size.height()) + 2);
  // The key has to name whatever changes the picture. A new state or colour left out of it would
  // bring back a card drawn for another state.
  const QString key =
      QString("sale-tile-card:%1x%2:%3:%4").arg(room.width()).arg(room.height()).arg(hovered).arg(ratio);
  QPixmap card;
  if (QPixmapCache::find(key, &card)) return card;
  // Allocated in device pixels and then given the ratio, so the drawing below stays in logical
  // units. At a ratio of 1.5, 402 by 80 becomes 603 by 120.
  card = QPixmap(room * ratio);
  card.setDevicePixelRatio(ratio);
  card.fill(Qt::transparent);
  QPainter p(&card);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(pos_colors::kLine), 1));
  p.setBrush(hovered ? QColor::fromRgba(pos_colors::kTableHeading) : QColor::fromRgba(pos_colors::kWhite));
  p.drawRoundedRect(QRectF(QPointF(1, 1), size), 12, 12);
  // Painting has to be over before the pixmap is shared with the cache and the caller.
  p.end();
  QPixmapCache::insert(key, card);
  return card;
}

// sizeHint reports a width of 1, so the rectangle of an item says little about the room there is.
// The viewport's width is used for measuring and painting alike, and the option's rectangle serves
// when the widget is no item view.
int viewWidth(const QStyleOptionViewItem& option) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
  return option.rect.width();
}

}  // namespace

// The first match wins: voided, then a return bill, then a sale with returns against it. An empty
// text means the tile has no status line and is that much shorter.
QString saleTileStatus(const Sale& sale) {
  if (sale.status == SaleStatus::voided) return "ยกเลิกแล้ว";
  if (sale.returnInfo) return "คืนสินค้า";
  if (sale.hasReturns()) return "มีการคืนสินค้า";
  return {};
}

SaleTileDelegate::SaleTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent), fonts_(std::make_unique<const Fonts>()) {}

// Defined here, where Fonts is a complete type, because the unique_ptr needs that to delete it.
SaleTileDelegate::~SaleTileDelegate() = default;

QSize SaleTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const SalesHistoryModel*>(index.model());
  const SaleRow sale = model ? model->saleAt(index.row()) : nullptr;
  if (!sale) return {1, 1};
  // 24 is the 12 pixels left free on either side. The height of 1 is a filler, as measuring reads
  // only the card's left and right edges.
  const QRectF card(12, kCardMargin, std::max(1, viewWidth(option) - 24), 1);
  // Rounded up so that the last text line is not cut, with the margins that paint takes off again
  // added here.
  return {1, static_cast<int>(std::ceil(cardHeight(*sale, card, *fonts_) + 2 * kCardMargin))};
}

void SaleTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const SalesHistoryModel*>(index.model());
  const SaleRow sale = model ? model->saleAt(index.row()) : nullptr;
  if (!sale) return;
  QPainter& p = *painter;
  // The view passes the same painter from tile to tile, so pen, font and hints are put back at the
  // end.
  p.save();
  // A tile spans the view, whatever width the view laid it out with.
  QRect row = option.rect;
  row.setWidth(viewWidth(option));
  const QRectF card = QRectF(row).adjusted(12, kCardMargin, -12, -kCardMargin);
  p.setRenderHint(QPainter::Antialiasing);
  const bool hovered = option.state & QStyle::State_MouseOver;
  // Shifted by the one-pixel margin of the pixmap, so the outline lands on the card's bounds.
  p.drawPixmap(card.topLeft() - QPointF(1, 1), tileCard(card.size(), hovered, p.device()->devicePixelRatioF()));

  const bool voided = sale->status == SaleStatus::voided;
  // The icon covers 14 to 42 from the card's left edge, and the texts start at 56.
  paintKindIcon(p, *sale, QRectF(card.left() + 14, card.center().y() - 14, 28, 28));
  const Fonts& fonts = *fonts_;
  const TileText text = tileText(*sale, card, fonts);
  const QColor ink = QColor::fromRgba(voided ? kVoidGrey : pos_colors::kInk);
  p.setFont(fonts.amount);
  p.setPen(ink);
  p.drawText(
      QRectF(text.left + text.width + 12, card.top(), card.right() - 16 - text.left - text.width - 12, card.height()),
      Qt::AlignRight | Qt::AlignVCenter, text.amount);

  qreal y = card.top() + kTextPad;
  const qreal titleHeight = fonts.titleMetrics.lineSpacing() * text.titleLines;
  p.setFont(voided ? fonts.voidedTitle : fonts.title);
  // Wraps between any two characters, since a receipt number may hold no space to break at.
  p.drawText(QRectF(text.left, y, text.width, titleHeight), Qt::TextWrapAnywhere, text.title);
  y += titleHeight + 2;

  const QFontMetricsF& smallMetrics = fonts.smallMetrics;
  p.setFont(fonts.small);
  // Each line is elided to a single row, which keeps the drawn height equal to the counted one.
  for (const auto& [line, color] : text.lines) {
    p.setPen(color);
    p.drawText(QRectF(text.left, y, text.width, smallMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               smallMetrics.elidedText(line, Qt::ElideRight, text.width));
    y += smallMetrics.lineSpacing();
  }
  p.restore();
}

}  // namespace tamberlo
