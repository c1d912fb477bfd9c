#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <map>

namespace tamberlo {

// A list of fixed-height rows that makes a row's widget only while the row
// is in view: rows sit at row × height, so showing, scrolling or resizing
// costs what the screen shows, whatever the number of rows. Each row has a
// thin divider under it.
class LazyRowList : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using RowFactory = std::function<QWidget*(int row)>;

  LazyRowList(int rowHeight, RowFactory factory, QWidget* parent = nullptr);

  // Drops every built row and shows `count` rows from the top.
  void showRows(int count);
  int count() const { return count_; }
  int rowHeight() const { return rowHeight_; }
  // Rows whose height follows the width (a layout that changes at a width):
  // the rule is asked at every resize, and the top row stays in view.
  void setRowHeightRule(std::function<int(int width)> rule);
  // Builds the rows now in view and lets go of those out of it.
  void fillVisibleRows();
  int builtRows() const { return static_cast<int>(built_.size()); }
  // The widget of a row in view, or none.
  QWidget* rowWidget(int row) const;
  // Each row in view with its widget, top to bottom.
  void forEachBuiltRow(const std::function<void(int row, QWidget* widget)>& visit) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateRange();
  void applyRowHeightRule();

  RowFactory factory_;
  std::function<int(int width)> rowHeightRule_;
  int rowHeight_;
  int count_ = 0;
  std::map<int, QWidget*> built_;
};

}  // namespace tamberlo
