/*
 * Sizes a table's columns and rows from cells the caller picks, without measuring every cell.
 * Widths are set first, from one row per column, and heights after them, because the height of a
 * wrapping cell depends on the final width of its column.
 */
#include "features/admin/reports/parts/report_contents_table.hpp"

#include <QHeaderView>
#include <algorithm>

namespace tamberlo {

void ReportContentsTable::fitToCells(const std::vector<int>& widestRow,
                                     const std::vector<std::vector<int>>& tallColumns, int maxWidth, int maxHeight) {
  // Applies the style before measuring, since a table not yet shown could otherwise be measured
  // with another font.
  ensurePolished();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QHeaderView* columnHeader = horizontalHeader();
  for (int c = 0; c < columnCount(); ++c) {
    // A missing or negative row means no cell is measured, and the header alone decides the width.
    const int content =
        c < static_cast<int>(widestRow.size()) && widestRow[c] >= 0 ? cellWidth(widestRow[c], c, option) : 0;
    const int width = std::clamp(std::max(content, columnHeader->sectionSizeHint(c)),
                                 columnHeader->minimumSectionSize(), columnHeader->maximumSectionSize());
    // The caller's limit is applied after the section limits: a width of 300 under a maxWidth of
    // 240 becomes 240.
    setColumnWidth(c, std::min(maxWidth, width));
  }
  // Every row's header holds a row number in one font: one height for all.
  QHeaderView* rowHeader = verticalHeader();
  const int numbered = rowCount() > 0 ? rowHeader->sectionSizeHint(0) : 0;
  for (int r = 0; r < rowCount(); ++r) {
    int content = 0;
    // A row without listed columns is as high as its header needs.
    if (r < static_cast<int>(tallColumns.size())) {
      for (int c : tallColumns[r]) content = std::max(content, cellHeight(r, c, option));
    }
    const int height =
        std::clamp(std::max(content, numbered), rowHeader->minimumSectionSize(), rowHeader->maximumSectionSize());
    setRowHeight(r, std::min(maxHeight, height));
  }
}

int ReportContentsTable::cellWidth(int row, int column, const QStyleOptionViewItem& option) const {
  const QModelIndex index = model()->index(row, column);
  // The delegate's hint leaves out the grid line, which takes 1 px of the section.
  return itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0);
}

// The option is a copy, so the rectangle set for one cell doesn't carry over to the next.
int ReportContentsTable::cellHeight(int row, int column, QStyleOptionViewItem option) const {
  const QModelIndex index = model()->index(row, column);
  // A wrapping cell is measured at its column's width, less the grid line.
  if (wordWrap()) {
    option.rect = QRect(columnViewportPosition(column), rowViewportPosition(row),
                        columnWidth(column) - (showGrid() ? 1 : 0), std::max(1, rowHeight(row)));
  }
  return itemDelegateForIndex(index)->sizeHint(option, index).height() + (showGrid() ? 1 : 0);
}

}  // namespace tamberlo
