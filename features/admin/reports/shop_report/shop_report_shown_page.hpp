#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "features/admin/reports/shop_report/shop_report_search.hpp"

namespace tamberlo {

// One page of searched rows as the detailed report's table shows it, made
// on a worker: the cells' texts, which columns align right, and what
// sizing the table to its contents needs, measured in the table's font:
// each column's widest cell and each row's cells that may be its tallest.
struct ShopReportShownPage {
  ShopReportPaging paging{1, 0, 0, 0};
  int columns = 0;
  std::vector<QString> cells;  // row by row
  std::vector<bool> numeric;
  std::vector<int> widestRow;                 // per column, -1 without rows
  std::vector<std::vector<int>> tallColumns;  // per row
  QString cell(size_t row, int column) const { return cells[row * columns + column]; }
};

// The size of the chevron that marks the receipts' item list as a link.
inline constexpr int kShopReportItemMarkSize = 16;

// `itemColumn` (or -1) is the receipts' item list, its cells led by the
// chevron, which they measure with. A cell wider than `maxColumnWidth`
// wraps there, so it is a candidate for its row's tallest too.
ShopReportShownPage shopReportShownPage(const ShopReportTable& table, const std::vector<size_t>& rows, size_t pageIndex,
                                        int itemColumn, const QFont& font, int maxColumnWidth);

}  // namespace tamberlo
