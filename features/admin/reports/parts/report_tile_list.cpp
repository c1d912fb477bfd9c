/*
 * Draws a list of cards that can open to show detail lines, without a widget per card. The model
 * stores a count and a function that makes a tile for a row when asked; the delegate fetches the
 * tile anew to measure it and again to paint it. A click is passed to the tap callback with its
 * row, and whoever changes a tile's content then reports it through changed(). Measuring and
 * painting have to agree on the heights, as the view places the cards by the measured ones.
 */
#include "features/admin/reports/parts/report_tile_list.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kTilePad = 14;
constexpr int kTileGap = 8;
constexpr int kTileRight = 150;  // the value column
constexpr int kTileLine = 40;    // one open line

QFont tileFont(int size, int weight) { return PosTheme::thai(std::nullopt, size, weight).font(); }

class ReportTileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ReportTile tile = index.data(ReportTileModel::kTileRole).value<ReportTile>();
    // The same sum as sizeHead(), where paint() starts the open lines; change both together. With
    // three notes it is 24 + 66 + 8 = 98, and with none or one the minimum of 64 applies. Five
    // open lines add 5 * 40 + 8 = 208, so with the gap that tile is 314 px high.
    const int head = std::max(64, 24 + 22 * static_cast<int>(tile.notes.size()) + 8);
    const int open = tile.open ? static_cast<int>(tile.lines.size()) * kTileLine + 8 : 0;
    return {option.rect.width(), head + open + kTileGap};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ReportTile tile = index.data(ReportTileModel::kTileRole).value<ReportTile>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixels centre the 1 px border on whole pixels and keep it inside the row. The
    // bottom also gives up kTileGap, which stays unpainted as the space between cards.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kTileGap - 0.5);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    painter->fillPath(path, Qt::white);
    painter->setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
    painter->drawPath(path);
    const QRectF inner = card.adjusted(kTilePad, 10, -kTilePad, -10);
    const double rightEdge = inner.right() - (tile.chevron ? 28 : 0);
    // The titles get what the value column, the chevron and an 8 px gap leave. In a 400 px row
    // with a chevron the inner width is 371, so they have 371 - 28 - 150 - 8 = 185 px.
    const QRectF left(inner.left(), inner.top(), rightEdge - kTileRight - inner.left() - 8, 54);
    painter->setPen(pos_colors::color(pos_colors::kInk));
    painter->setFont(tileFont(14, 700));
    painter->drawText(QRectF(left.left(), left.top(), left.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(tile.title, Qt::ElideRight, left.width()));
    painter->setPen(pos_colors::color(pos_colors::kSlate));
    painter->setFont(tileFont(12, 400));
    QStringList sub = tile.subtitle.split('\n');
    // At most two subtitle lines are drawn, each elided by itself; further ones are dropped, as
    // the head has no height for them.
    for (int i = 0; i < std::min<qsizetype>(2, sub.size()); ++i) {
      painter->drawText(QRectF(left.left(), left.top() + 22 + 17 * i, left.width(), 17),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        painter->fontMetrics().elidedText(sub[i], Qt::ElideRight, left.width()));
    }
    const QRectF right(rightEdge - kTileRight, inner.top(), kTileRight, 24);
    painter->setPen(tile.valueColour.isValid() ? tile.valueColour : pos_colors::color(pos_colors::kInk));
    painter->setFont(tileFont(tile.valueSize, 800));
    painter->drawText(right, Qt::AlignRight | Qt::AlignVCenter, tile.value);
    painter->setFont(tileFont(12, 600));
    for (size_t i = 0; i < tile.notes.size(); ++i) {
      const auto& [text, colour] = tile.notes[i];
      painter->setPen(colour.isValid() ? colour : pos_colors::color(pos_colors::kSlate));
      // Notes may start 40 px left of the value column, and the added width keeps their right edge
      // in line with the value.
      painter->drawText(QRectF(right.left() - 40, right.bottom() + 20 * i, kTileRight + 40, 20),
                        Qt::AlignRight | Qt::AlignVCenter, text);
    }
    if (tile.chevron) {
      paintMaterialIcon(*painter, tile.open ? MaterialIcon("keyboard_arrow_up") : MaterialIcon("keyboard_arrow_down"),
                        QRectF(inner.right() - 20, inner.top() + 6, 20, 20), pos_colors::color(pos_colors::kSlate));
    }
    // The height of 0 is harmless: paintLines() reads the top and the sides, and moves down by
    // itself.
    if (tile.open) paintLines(*painter, tile, QRectF(inner.left(), card.top() + sizeHead(tile), inner.width(), 0));
    painter->restore();
  }

 private:
  static int sizeHead(const ReportTile& tile) {
    return std::max(64, 24 + 22 * static_cast<int>(tile.notes.size()) + 8);
  }

  // Moves down kTileLine for a text line and a divider alike, which is what sizeHint() counts on.
  // In those 40 px the main text takes the first 20 and the note runs from 19 to 37.
  static void paintLines(QPainter& painter, const ReportTile& tile, QRectF at) {
    double y = at.top();
    for (const ReportTileLine& line : tile.lines) {
      if (line.divider) {
        painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
        painter.drawLine(QPointF(at.left(), y + kTileLine / 2.0), QPointF(at.right(), y + kTileLine / 2.0));
        y += kTileLine;
        continue;
      }
      const QColor ink = pos_colors::color(line.faded ? pos_colors::kSlate : pos_colors::kInk);
      const double leftWidth = at.width() - kTileRight - 8;
      painter.setPen(ink);
      painter.setFont(tileFont(13, line.faded ? 400 : 600));
      painter.drawText(QRectF(at.left(), y, leftWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                       painter.fontMetrics().elidedText(line.left, Qt::ElideRight, leftWidth));
      painter.setPen(line.rightColour.isValid() ? line.rightColour : ink);
      painter.setFont(tileFont(13, 700));
      painter.drawText(QRectF(at.right() - kTileRight, y, kTileRight, 20), Qt::AlignRight | Qt::AlignVCenter,
                       line.right);
      painter.setPen(pos_colors::color(pos_colors::kSlate));
      painter.setFont(tileFont(11, 400));
      painter.drawText(QRectF(at.left(), y + 19, leftWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       painter.fontMetrics().elidedText(line.leftNote, Qt::ElideRight, leftWidth));
      painter.drawText(QRectF(at.right() - kTileRight, y + 19, kTileRight, 18), Qt::AlignRight | Qt::AlignVCenter,
                       line.rightNote);
      y += kTileLine;
    }
  }
};

}  // namespace

// Count and function change inside one model reset, so views drop their old rows and do not ask
// the new function for them. The function is called later, whenever a view needs a tile, so what
// it captures must stay valid until the next reset.
void ReportTileModel::reset(int count, TileAt tileAt) {
  beginResetModel();
  count_ = count;
  tileAt_ = std::move(tileAt);
  endResetModel();
}

// The model keeps no tiles and cannot notice a change itself. Call this after the function's
// answer for the row has changed, for instance when a tile opens.
void ReportTileModel::changed(int row) {
  const QModelIndex at = index(row);
  emit dataChanged(at, at);
}

QVariant ReportTileModel::data(const QModelIndex& index, int role) const {
  // Rows past the count return an empty value before tileAt_ is reached, so the function need not
  // check the upper bound.
  if (!index.isValid() || index.row() >= count_) return {};
  if (role == kTileRole) return QVariant::fromValue(tileAt_(index.row()));
  if (role == Qt::DisplayRole) return tileAt_(index.row()).title;
  return {};
}

ReportTileList::ReportTileList(QWidget* parent) : QListView(parent) {
  setModel(&model_);
  setItemDelegate(new ReportTileDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Scrolling by whole items would jump far past a tall open tile.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Sizes are measured in batches over loop turns, never a year at once.
  setLayoutMode(QListView::Batched);
  setBatchSize(200);
  viewport()->setAutoFillBackground(false);
  setMouseTracking(false);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    // The callback may be unset, and a click then does nothing.
    if (onTap_) onTap_(index.row());
  });
}

}  // namespace tamberlo
