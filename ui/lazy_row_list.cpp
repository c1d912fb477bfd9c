#include "ui/lazy_row_list.hpp"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/pos_colors.hpp"

namespace tamberlo {

// Rows without data: the list only needs their number.
class LazyRowCountModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void reset(int count) {
    beginResetModel();
    count_ = count;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex&, int) const override { return {}; }

 private:
  int count_ = 0;
};

namespace {

class LazyRowDelegate : public QStyledItemDelegate {
 public:
  explicit LazyRowDelegate(LazyRowList* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(0, list_->rowHeight());
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      pos_colors::color(pos_colors::kLine));
  }

 private:
  LazyRowList* list_;
};

}  // namespace

LazyRowList::LazyRowList(int rowHeight, RowFactory factory, QWidget* parent)
    : QListView(parent), model_(new LazyRowCountModel(this)), factory_(std::move(factory)), rowHeight_(rowHeight) {
  setModel(model_);
  setItemDelegate(new LazyRowDelegate(this));
  setUniformItemSizes(true);
  // Rows follow the width when the list narrows or widens.
  setResizeMode(QListView::Adjust);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LazyRowList::showRows(int count) {
  model_->reset(count);
  fillVisibleRows();
}

int LazyRowList::count() const { return model_->rowCount(); }

void LazyRowList::setRowHeight(int height) {
  if (height == rowHeight_) return;
  rowHeight_ = height;
  showRows(count());
}

void LazyRowList::fillVisibleRows() {
  executeDelayedItemsLayout();
  const int height = viewport()->height();
  for (int y = 0; y < height;) {
    const QModelIndex index = indexAt(QPoint(1, y));
    if (!index.isValid()) break;
    if (!indexWidget(index)) setIndexWidget(index, factory_(index.row()));
    y = visualRect(index).bottom() + 1;
  }
}

int LazyRowList::builtRows() const {
  int built = 0;
  for (int row = 0; row < model_->rowCount(); ++row) built += indexWidget(model_->index(row)) ? 1 : 0;
  return built;
}

QWidget* LazyRowList::rowWidget(int row) const { return indexWidget(model_->index(row)); }

void LazyRowList::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  fillVisibleRows();
}

void LazyRowList::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  fillVisibleRows();
}

}  // namespace tamberlo
