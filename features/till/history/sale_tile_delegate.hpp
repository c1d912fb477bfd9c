#pragma once

#include <QStyledItemDelegate>
#include <memory>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// Paints one bill of the history as a tile: its kind icon, number (struck
// through when voided), time and line count, member, status and amount;
// each tile as tall as its texts.
class SaleTileDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The height of a tile of one line of text: no tile is shorter.
  static constexpr int kShortestTile = 64;

  // The tile's fonts and their measures, made once for all tiles.
  struct Fonts;

  explicit SaleTileDelegate(QObject* parent = nullptr);
  ~SaleTileDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::unique_ptr<const Fonts> fonts_;
};

// The tile's status line: "ยกเลิกแล้ว", "คืนสินค้า", "มีการคืนสินค้า" or none.
QString saleTileStatus(const Sale& sale);

}  // namespace tamberlo
