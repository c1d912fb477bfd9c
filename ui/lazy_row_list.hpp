#pragma once

#include <QListView>
#include <functional>

namespace tamberlo {

class LazyRowCountModel;

// A list of fixed-height rows that makes a row's widget only when the row
// comes into view, so a list of any length costs what the screen shows.
// Each row is drawn with a thin divider under it.
class LazyRowList : public QListView {
  Q_OBJECT

 public:
  using RowFactory = std::function<QWidget*(int row)>;

  LazyRowList(int rowHeight, RowFactory factory, QWidget* parent = nullptr);

  // Drops every built row and shows `count` rows.
  void showRows(int count);
  int count() const;
  void setRowHeight(int height);
  int rowHeight() const { return rowHeight_; }
  // Builds the rows now in view that have no widget yet.
  void fillVisibleRows();
  int builtRows() const;
  // The widget of a built row, or none.
  QWidget* rowWidget(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  LazyRowCountModel* model_;
  RowFactory factory_;
  int rowHeight_;
};

}  // namespace tamberlo
