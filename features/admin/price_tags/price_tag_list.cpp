/*
 * Shows price-tag rows as real widgets, but builds them only for the part of the list in view. Any
 * change of content goes through setRows(), whose model reset drops the old row widgets and then
 * triggers fillVisibleRows(). Scrolling and resizing call it too, and rows that already have a
 * widget keep it until the next reset.
 */
#include "features/admin/price_tags/price_tag_list.hpp"

#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

constexpr int kPriceTagRowHeight = 76;
constexpr int kPriceTagNarrowSelectedRowHeight = 120;

// Row heights and the thin divider under each row; the row's widget draws
// the rest.
class PriceTagRowDelegate : public QStyledItemDelegate {
 public:
  PriceTagRowDelegate(PriceTagListModel* model, PriceTagList* list)
      : QStyledItemDelegate(list), model_(model), list_(list) {}

  // The height depends on the row's selection and on the list's width, so a change in either needs
  // the fresh layout that a model reset brings.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const bool selected = model_->rows()[static_cast<size_t>(index.row())].selected();
    return QSize(0, selected && list_->narrow() ? kPriceTagNarrowSelectedRowHeight : kPriceTagRowHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      QColor(0xE5, 0xE7, 0xEB));
  }

 private:
  PriceTagListModel* model_;
  PriceTagList* list_;
};

}  // namespace

void PriceTagListModel::setRows(std::vector<PriceTagRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int PriceTagListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PriceTagListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return qs(rows_[static_cast<size_t>(index.row())].product.name);
  return {};
}

PriceTagList::PriceTagList(PriceTagListModel* model, RowFactory factory, QWidget* parent)
    : QListView(parent), model_(model), factory_(std::move(factory)) {
  setModel(model);
  setItemDelegate(new PriceTagRowDelegate(model, this));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Connected after setModel(), so the view's own reset runs first and clears the old widgets
  // before new ones are built.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { fillVisibleRows(); });
}

void PriceTagList::fillVisibleRows() {
  // Runs any pending layout now, since indexAt() and visualRect() below need the rows' current
  // positions.
  executeDelayedItemsLayout();
  const int height = viewport()->height();
  // Steps from row to row by their bottoms, whatever their heights: a 76 px row scrolled up by 20
  // px ends at 55, so the next look is at 56. An invalid index means the rows end above the
  // viewport's bottom, or there are none.
  for (int y = 0; y < height;) {
    const QModelIndex index = indexAt(QPoint(1, y));
    if (!index.isValid()) break;
    if (!indexWidget(index))
      setIndexWidget(index, factory_(model_->rows()[static_cast<size_t>(index.row())], narrow()));
    y = visualRect(index).bottom() + 1;
  }
}

int PriceTagList::builtRows() const {
  int built = 0;
  for (int row = 0; row < model_->rowCount(); ++row) built += indexWidget(model_->index(row)) ? 1 : 0;
  return built;
}

void PriceTagList::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  if (narrow() != wasNarrow_) {
    // Noted before the reset, so that a resize caused by the new layout does not start another
    // one.
    wasNarrow_ = narrow();
    // The rows change their arrangement and height.
    model_->setRows(model_->rows());
    return;
  }
  fillVisibleRows();
}

void PriceTagList::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  fillVisibleRows();
}

}  // namespace tamberlo
