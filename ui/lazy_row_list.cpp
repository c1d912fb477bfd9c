/*
 * Scrolls a long list by arithmetic: the scroll bar's value is the pixel offset of the viewport's
 * top, and a row's place follows from it. Showing, scrolling and resizing all end in
 * fillVisibleRows, which brings built_, the map from row to widget, in line with the range in
 * view. The bar's range has to be set before its value, since Qt clamps a value to the range.
 */
#include "ui/lazy_row_list.hpp"

#include <QPainter>
#include <QScrollBar>

#include "ui/pos_colors.hpp"

namespace tamberlo {

LazyRowList::LazyRowList(int rowHeight, RowFactory factory, QWidget* parent)
    : QAbstractScrollArea(parent), factory_(std::move(factory)), rowHeight_(rowHeight) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
}

void LazyRowList::showRows(int count) {
  for (auto& [row, widget] : built_) {
    // deleteLater waits for the event loop, so hiding takes the old row off the screen at once.
    widget->hide();
    widget->deleteLater();
  }
  built_.clear();
  count_ = count;
  updateRange();
  verticalScrollBar()->setValue(0);
  // Called directly because the bar reports no scroll when its value was already 0.
  fillVisibleRows();
  viewport()->update();
}

QWidget* LazyRowList::rowWidget(int row) const {
  const auto found = built_.find(row);
  return found == built_.end() ? nullptr : found->second;
}

void LazyRowList::forEachBuiltRow(const std::function<void(int row, QWidget* widget)>& visit) const {
  for (const auto& [row, widget] : built_) visit(row, widget);
}

void LazyRowList::updateRange() {
  const int total = count_ * rowHeight_;
  verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(rowHeight_ / 2);
}

void LazyRowList::fillVisibleRows() {
  const int top = verticalScrollBar()->value();
  const int first = count_ == 0 ? 0 : std::min(count_, top / rowHeight_);
  // One past the last row; the + 1 takes in a row cut by the bottom edge. With height 40, top 100
  // and a viewport of 200, first is 2 and last is 8, so rows 2 to 7 are built.
  const int last = std::min(count_, (top + viewport()->height()) / rowHeight_ + 1);
  for (auto it = built_.begin(); it != built_.end();) {
    if (it->first >= first && it->first < last) {
      ++it;
      continue;
    }
    it->second->deleteLater();
    it->second->hide();
    it = built_.erase(it);
  }
  const int width = viewport()->width();
  for (int row = first; row < last; ++row) {
    // A missing row is inserted as null, and the reference lets the factory's widget go straight
    // into the map.
    QWidget*& widget = built_[row];
    if (widget == nullptr) {
      widget = factory_(row);
      widget->setParent(viewport());
      // Changing the parent hides a widget, so it must be shown afterwards.
      widget->show();
    }
    // The divider stays clear of the row's widget.
    widget->setGeometry(0, row * rowHeight_ - top, width, rowHeight_ - 1);
  }
}

void LazyRowList::setRowHeightRule(std::function<int(int width)> rule) {
  rowHeightRule_ = std::move(rule);
  applyRowHeightRule();
  fillVisibleRows();
}

void LazyRowList::applyRowHeightRule() {
  if (!rowHeightRule_) return;
  // At least 1, because the height is used as a divisor.
  const int height = std::max(1, rowHeightRule_(viewport()->width()));
  if (height == rowHeight_) return;
  // Read with the old height, before it changes. At value 120 and height 40 the top row is 3; a
  // new height of 60 moves the bar to 180.
  const int topRow = verticalScrollBar()->value() / rowHeight_;
  rowHeight_ = height;
  updateRange();
  verticalScrollBar()->setValue(topRow * rowHeight_);
}

void LazyRowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  applyRowHeightRule();
  // Needed even when the rule changed nothing, since the viewport's height sets the range and page
  // step.
  updateRange();
  fillVisibleRows();
}

void LazyRowList::scrollContentsBy(int, int) {
  fillVisibleRows();
  viewport()->update();
}

void LazyRowList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int top = verticalScrollBar()->value();
  const QColor line = pos_colors::color(pos_colors::kLine);
  for (const auto& [row, widget] : built_) {
    // The last pixel of the row, which the widget leaves free: at height 40 the widget covers 0 to
    // 38 and the line is at 39.
    painter.fillRect(QRect(0, (row + 1) * rowHeight_ - top - 1, viewport()->width(), 1), line);
  }
}

}  // namespace tamberlo
