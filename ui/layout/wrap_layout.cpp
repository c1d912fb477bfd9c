/*
 * A flow layout whose measuring and placing share one routine: arrange breaks the visible items
 * into rows and returns the height used, moving items only when told to. heightForWidth makes a
 * dry run of it and setGeometry a real one, so both agree on the rows at the same width. The
 * layout owns its items, and the destructor deletes them through takeAt.
 */
#include "ui/layout/wrap_layout.hpp"

#include <QWidget>

namespace tamberlo {

WrapLayout::WrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
  // Qt walks a layout by index until it gets null, so an index past the end must not fail.
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrapLayout::sizeHint() const {
  // Everything on one row.
  int width = 0;
  int height = 0;
  int visible = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += hint.width();
    height = std::max(height, hint.height());
    ++visible;
  }
  const QMargins m = contentsMargins();
  // The max keeps an empty layout from subtracting a gap. Three items 50 wide with spacing 8 give
  // 150 + 16 = 166.
  return QSize(width + std::max(0, visible - 1) * spacing_ + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const {
  QSize size;
  // Rows can wrap down to one item each, so the largest single item sets the minimum.
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  struct Placed {
    QLayoutItem* item;
    QSize size;
  };
  std::vector<std::vector<Placed>> rows(1);
  int rowWidth = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
    // Asked only after the width is capped, because the height depends on the width the item
    // really gets.
    if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    const int needed = rows.back().empty() ? size.width() : rowWidth + spacing_ + size.width();
    // A row takes its first item whatever its width. With 200 available, spacing 8 and items 90
    // wide, two need 188 and fit; a third would need 286 and starts a new row.
    if (!rows.back().empty() && needed > area.width()) {
      rows.emplace_back();
      rowWidth = size.width();
    } else {
      rowWidth = needed;
    }
    rows.back().push_back({item, size});
  }
  int y = area.y();
  bool firstRow = true;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    if (!firstRow) y += runSpacing_;
    firstRow = false;
    int width = 0;
    int height = 0;
    for (const Placed& p : row) {
      width += p.size.width();
      height = std::max(height, p.size.height());
    }
    width += spacing_ * static_cast<int>(row.size() - 1);
    int x = area.x();
    // QRect::right() is the last pixel inside, hence the + 1.
    if (runAlignment_ & Qt::AlignRight) x = area.right() + 1 - width;
    if (runAlignment_ & Qt::AlignHCenter) x = area.x() + (area.width() - width) / 2;
    for (const Placed& p : row) {
      if (apply) p.item->setGeometry(QRect(QPoint(x, y + (height - p.size.height()) / 2), p.size));
      x += p.size.width() + spacing_;
    }
    y += height;
  }
  // Counted from the top of rect, so the top margin is included; without items only the two
  // margins remain.
  return y - rect.y() + m.bottom();
}

}  // namespace tamberlo
