/*
 * Shows a long list through a small set of row widgets, kept in a map from row to widget. Row
 * positions come either from one uniform height or from a table of running tops, and a non-zero
 * uniform height selects the first way. Changes to count, height or header go through
 * updateRange() and then fillVisibleRows(), which makes, places and discards widgets for the
 * current scroll value. Scrolling leads to the same fill.
 */
#include "ui/controls/lazy_row_list.hpp"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// Needs a height above 0: zero selects the per-row mode, whose height function is empty here.
LazyRowList::LazyRowList(int rowHeight, RowFactory factory, QWidget* parent)
    : LazyRowList(RowHeight(), std::move(factory), parent) {
  uniformHeight_ = rowHeight;
}

LazyRowList::LazyRowList(RowHeight rowHeight, RowFactory factory, QWidget* parent)
    : QAbstractScrollArea(parent), factory_(std::move(factory)), heightOf_(std::move(rowHeight)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  // Keeps tops_.back() and rowAt() valid before any rows are counted.
  tops_.push_back(0);
}

// Takes a non-null widget and deletes the header before it.
void LazyRowList::setHeader(QWidget* header) {
  delete header_;
  header_ = header;
  header_->setParent(viewport());
  header_->installEventFilter(this);
  header_->show();
  measureHeader();
  updateRange();
  fillVisibleRows();
}

void LazyRowList::dropRows() {
  for (auto& [row, widget] : built_) {
    // Hidden at once but deleted from the event loop, so a row's own signal handler may cause the
    // rebuild.
    widget->hide();
    widget->deleteLater();
  }
  built_.clear();
}

void LazyRowList::countRows(int count) {
  count_ = count;
  if (uniformHeight_ > 0) return;
  // One entry more than the rows: heights 40, 60, 50 give tops 0, 40, 100, 150, so row + 1 also
  // works for the last row.
  tops_.resize(static_cast<size_t>(count) + 1);
  int top = 0;
  for (int row = 0; row < count; ++row) {
    tops_[static_cast<size_t>(row)] = top;
    top += heightOf_(row);
  }
  tops_[static_cast<size_t>(count)] = top;
}

void LazyRowList::showRows(int count) {
  dropRows();
  countRows(count);
  // Rows must be dropped and counted before this: narrowing the range can move the scroll value,
  // which fills rows at once through scrollContentsBy().
  updateRange();
  verticalScrollBar()->setValue(0);
  // Needed even after setValue(0), which triggers no scroll when the value was 0 already.
  fillVisibleRows();
  viewport()->update();
}

void LazyRowList::updateRows(int count) {
  dropRows();
  countRows(count);
  updateRange();  // keeps the position, within the new range
  fillVisibleRows();
  viewport()->update();
}

void LazyRowList::updateRow(int row) {
  if (uniformHeight_ == 0) {
    const auto at = static_cast<size_t>(row);
    // Shifts every later top by the change: with tops 0, 40, 100, 150, row 1 growing from 60 to 80
    // gives 0, 40, 120, 170.
    const int delta = heightOf_(row) - (tops_[at + 1] - tops_[at]);
    for (size_t next = at + 1; next < tops_.size(); ++next) tops_[next] += delta;
  }
  if (const auto found = built_.find(row); found != built_.end()) {
    found->second->hide();
    found->second->deleteLater();
    built_.erase(found);
  }
  updateRange();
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

void LazyRowList::setRowHeightRule(std::function<int(int width)> rule) {
  uniformHeightRule_ = std::move(rule);
  applyRowHeightRule();
  fillVisibleRows();
}

void LazyRowList::applyRowHeightRule() {
  if (!uniformHeightRule_ || uniformHeight_ == 0) return;
  const int height = std::max(1, uniformHeightRule_(viewport()->width()));
  if (height == uniformHeight_) return;
  // Read under the old height, then restored under the new one. Without a header, scroll 520 at
  // height 50 is row 10, which height 80 puts at 800. The range is updated in between, or the old
  // maximum could cut the new value.
  const int topRow = rowAt(verticalScrollBar()->value());
  uniformHeight_ = height;
  updateRange();
  verticalScrollBar()->setValue(rowTop(topRow));
}

int LazyRowList::rowsHeight() const { return uniformHeight_ > 0 ? count_ * uniformHeight_ : tops_.back(); }

int LazyRowList::rowTop(int row) const {
  return headerHeight_ + (uniformHeight_ > 0 ? row * uniformHeight_ : tops_[static_cast<size_t>(row)]);
}

// The row under a height of the scrolled content; `count_` past the last.
int LazyRowList::rowAt(int y) const {
  // A point within the header counts as row 0.
  const int below = std::max(0, y - headerHeight_);
  if (uniformHeight_ > 0) return std::min(count_, below / uniformHeight_);
  // Finds the first top beyond the point and steps back one: for tops 0, 40, 100, 150, a point at
  // 100 finds 150 and gives row 2.
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), below);
  return std::min(count_, static_cast<int>(after - tops_.begin()) - 1);
}

// Measured only once shown: wrapped texts at a hidden list's default width
// take many lines to lay out, for nothing.
void LazyRowList::measureHeader() {
  if (!header_ || !isVisible()) return;
  const int width = viewport()->width();
  const int height = header_->hasHeightForWidth() ? header_->heightForWidth(width) : -1;
  headerHeight_ = height >= 0 ? height : header_->sizeHint().height();
}

void LazyRowList::updateRange() {
  const int total = headerHeight_ + rowsHeight();
  verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(uniformHeight_ > 0 ? uniformHeight_ / 2 : 40);
}

void LazyRowList::fillVisibleRows() {
  const int top = verticalScrollBar()->value();
  const int width = viewport()->width();
  if (header_) header_->setGeometry(0, -top, width, headerHeight_);
  const int first = rowAt(top);
  // `last` is exclusive. With 50-pixel rows, no header, scroll 120 and a 600-pixel viewport, rows
  // 2 to 14 are built, if there are that many.
  const int last = count_ == 0 ? 0 : std::min(count_, rowAt(top + viewport()->height()) + 1);
  for (auto it = built_.begin(); it != built_.end();) {
    if (it->first >= first && it->first < last) {
      ++it;
      continue;
    }
    it->second->deleteLater();
    it->second->hide();
    it = built_.erase(it);
  }
  for (int row = first; row < last; ++row) {
    // A row not yet built gets a null entry here, which marks it for the factory; the factory must
    // return a widget.
    QWidget*& widget = built_[row];
    if (widget == nullptr) {
      widget = factory_(row);
      widget->setParent(viewport());
      widget->show();
    }
    // The divider stays clear of the row's widget.
    widget->setGeometry(0, rowTop(row) - top, width, rowTop(row + 1) - rowTop(row) - 1);
  }
}

bool LazyRowList::eventFilter(QObject* watched, QEvent* event) {
  // A layout request signals that the header's content may need another height; rows move only if
  // it really changed.
  if (watched == header_ && event->type() == QEvent::LayoutRequest) {
    const int before = headerHeight_;
    measureHeader();
    if (headerHeight_ != before) {
      updateRange();
      fillVisibleRows();
      viewport()->update();
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void LazyRowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The rule goes first, since the range and the rows in view depend on the height it sets.
  applyRowHeightRule();
  measureHeader();
  updateRange();
  fillVisibleRows();
}

void LazyRowList::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  measureHeader();
  updateRange();
  fillVisibleRows();
}

void LazyRowList::scrollContentsBy(int, int) {
  // Places the widgets anew from the scroll value instead of shifting them by the given distances.
  fillVisibleRows();
  viewport()->update();
}

void LazyRowList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int top = verticalScrollBar()->value();
  const QColor line = pos_colors::color(pos_colors::kLine);
  for (const auto& [row, widget] : built_) {
    // Fills the pixel that fillVisibleRows() leaves free: a row at 100, 50 high, has its widget on
    // 100 to 148 and its line on 149.
    painter.fillRect(QRect(0, rowTop(row + 1) - top - 1, viewport()->width(), 1), line);
  }
}

}  // namespace tamberlo
