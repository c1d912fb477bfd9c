#pragma once

#include <QWidget>
#include <vector>

namespace tamberlo {

// Columns and tile width of a card grid `width` wide: as many tiles of at
// least `minTileWidth` as fit with 12 px gaps, 1 to `maxColumns`.
struct ReportCardGridLayout {
  int columns;
  double tileWidth;
};
ReportCardGridLayout reportCardGridLayout(double width, double minTileWidth, int maxColumns);

// The parts in equal-width columns, in order, 12 px apart across and down;
// a short last row keeps the tile width.
class ReportCardGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 12;

  ReportCardGrid(std::vector<QWidget*> parts, double minTileWidth, int maxColumns, QWidget* parent = nullptr);

  const std::vector<QWidget*>& parts() const { return parts_; }
  ReportCardGridLayout layoutFor(double width) const { return reportCardGridLayout(width, minTileWidth_, maxColumns_); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int arrange(int width, bool place) const;

  std::vector<QWidget*> parts_;
  double minTileWidth_;
  int maxColumns_;
};

}  // namespace tamberlo
