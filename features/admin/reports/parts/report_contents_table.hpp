#pragma once

#include <QTableWidget>
#include <vector>

namespace tamberlo {

// A table sized to its contents from the cells named as each column's
// widest and each row's possibly tallest: only those are measured, by the
// view's own delegate, so it comes out as sizing every column and then
// every row to contents does, at a few cells' cost instead of every cell's
// twice. Columns are kept to `maxWidth`, rows to `maxHeight`.
class ReportContentsTable : public QTableWidget {
  Q_OBJECT

 public:
  using QTableWidget::QTableWidget;

  void fitToCells(const std::vector<int>& widestRow, const std::vector<std::vector<int>>& tallColumns, int maxWidth,
                  int maxHeight);

 private:
  int cellWidth(int row, int column, const QStyleOptionViewItem& option) const;
  int cellHeight(int row, int column, QStyleOptionViewItem option) const;
};

}  // namespace tamberlo
