#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <map>
#include <vector>

namespace tamberlo {

// A list of rows that makes a row's widget only while the row is in view:
// showing, scrolling or resizing costs what the screen shows, whatever the
// number of rows. Rows are all one height, or each of its own (read for
// every row when the rows are counted, so a height must be cheap to tell).
// An optional header above the rows scrolls with them and is kept. Each row
// has a thin divider under it.
class LazyRowList : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using RowFactory = std::function<QWidget*(int row)>;
  using RowHeight = std::function<int(int row)>;

  LazyRowList(int rowHeight, RowFactory factory, QWidget* parent = nullptr);
  LazyRowList(RowHeight rowHeight, RowFactory factory, QWidget* parent = nullptr);

  // Lays `header` over the first rows' place, as tall as its height for the
  // list's width, following its layout's changes. The list owns it.
  void setHeader(QWidget* header);

  // Drops every built row and shows `count` rows from the top.
  void showRows(int count);
  // Drops every built row and shows `count` rows, their heights read again,
  // where the list stood.
  void updateRows(int count);
  // One row's height or content changed: only that row is made again.
  void updateRow(int row);
  int count() const { return count_; }
  // Rows of one height that follows the width (a layout that changes at a
  // width): the rule is asked at every resize, and the top row stays in view.
  void setRowHeightRule(std::function<int(int width)> rule);
  // Where a row starts in the scrolled content, below the header.
  int rowTop(int row) const;
  // Builds the rows now in view and lets go of those out of it.
  void fillVisibleRows();
  int builtRows() const { return static_cast<int>(built_.size()); }
  // The widget of a row in view, or none.
  QWidget* rowWidget(int row) const;
  // Each row in view with its widget, top to bottom.
  void forEachBuiltRow(const std::function<void(int row, QWidget* widget)>& visit) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void dropRows();
  void countRows(int count);
  void measureHeader();
  void updateRange();
  void applyRowHeightRule();
  int rowAt(int y) const;
  int rowsHeight() const;

  RowFactory factory_;
  RowHeight heightOf_;
  std::function<int(int width)> uniformHeightRule_;
  int uniformHeight_ = 0;  // 0: rows of their own heights
  std::vector<int> tops_;  // rows of their own heights: each row's top, then the end
  int count_ = 0;
  QWidget* header_ = nullptr;
  int headerHeight_ = 0;
  std::map<int, QWidget*> built_;
};

}  // namespace tamberlo
