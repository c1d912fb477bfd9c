/*
 * Lays child widgets out in rows of equal-width columns, as many as the width allows. One routine,
 * arrange, both measures and places: the size hints run it without placing and a resize runs it
 * with placing, so the announced height and the real one come from the same arithmetic. The grid
 * becomes the parent of its parts.
 */
#include "features/admin/reports/parts/report_card_grid.hpp"

#include <algorithm>
#include <cmath>

namespace tamberlo {

ReportCardGridLayout reportCardGridLayout(double width, double minTileWidth, int maxColumns) {
  const double gap = ReportCardGrid::kGap;
  // The extra gap makes up for the last tile having none after it: 500 px and a minimum of 150
  // give floor(512 / 162) = 3 columns, each 476 / 3 = 158.67 px wide.
  const int fit = static_cast<int>(std::floor((width + gap) / (minTileWidth + gap)));
  const int columns = std::clamp(fit, 1, std::max(1, maxColumns));
  return {columns, (width - gap * (columns - 1)) / columns};
}

ReportCardGrid::ReportCardGrid(std::vector<QWidget*> parts, double minTileWidth, int maxColumns, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), minTileWidth_(minTileWidth), maxColumns_(maxColumns) {
  for (QWidget* part : parts_) part->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int ReportCardGrid::arrange(int width, bool place) const {
  const ReportCardGridLayout layout = layoutFor(width);
  // Rounded down once for measuring and placing alike, so a part gets the very width its height
  // was asked for.
  const int tile = std::max(1, static_cast<int>(std::floor(layout.tileWidth)));
  int y = 0;
  for (size_t start = 0; start < parts_.size(); start += layout.columns) {
    int rowHeight = 0;
    const size_t end = std::min(parts_.size(), start + layout.columns);
    for (size_t i = start; i < end; ++i) {
      QWidget* part = parts_[i];
      const int h = part->hasHeightForWidth() ? part->heightForWidth(tile) : part->sizeHint().height();
      rowHeight = std::max(rowHeight, h);
    }
    if (place) {
      for (size_t i = start; i < end; ++i) {
        // Taken from the unrounded tile width, so lost fractions don't add up across a row: tiles
        // of 158.67 px start at 0, 171 and 341.
        const double x = (i - start) * (layout.tileWidth + kGap);
        parts_[i]->setGeometry(static_cast<int>(std::round(x)), y, tile, rowHeight);
      }
    }
    y += rowHeight + kGap;
  }
  // Every row adds a gap after itself; the last one is taken off again.
  return parts_.empty() ? 0 : y - kGap;
}

QSize ReportCardGrid::sizeHint() const {
  const int width = static_cast<int>(minTileWidth_ * maxColumns_ + kGap * (maxColumns_ - 1));
  return {width, arrange(width, false)};
}

QSize ReportCardGrid::minimumSizeHint() const { return {0, 0}; }

int ReportCardGrid::heightForWidth(int width) const { return arrange(width, false); }

void ReportCardGrid::resizeEvent(QResizeEvent*) {
  arrange(width(), true);
  // A part whose height changed with the width asks the layout around again.
  if (heightForWidth(width()) != height()) updateGeometry();
}

}  // namespace tamberlo
