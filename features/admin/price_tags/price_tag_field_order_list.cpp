/*
 * Builds one row for each tag field and turns handle drags and checkbox clicks into callbacks. The
 * rows are made once, in the constructor; present() then sorts, numbers and colours them and keeps
 * the order that later drags are measured against. A press on a handle notes the row's index, and
 * the release maps the pointer's height to a target index and hands a reordered copy to the
 * callback. Nothing here changes the kept order or the form, so a drop shows only once present()
 * is called with the new order.
 */
#include "features/admin/price_tags/price_tag_field_order_list.hpp"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "features/admin/price_tags/price_tag_names.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

constexpr QRgb kHiddenFieldRow = 0xFFF5F5F5;

}  // namespace

PriceTagFieldOrderList::PriceTagFieldOrderList(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(4);
  for (const PriceTagField field : kPriceTagFields) {
    auto* row = new QFrame;
    row->setObjectName(QString("price_tag_field_row_") + toName(field));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    auto* handle = style::label("", 22, pos_colors::kSlate, 700);
    handle->setPixmap(materialIconPixmap(MaterialIcon("drag_handle"), pos_colors::color(pos_colors::kSlate), 22));
    handle->setAlignment(Qt::AlignCenter);
    handle->setObjectName(QString("price_tag_handle_") + toName(field));
    handle->setCursor(Qt::SizeVerCursor);
    handle->setFixedWidth(32);
    // The handle is a plain label, so its mouse events are caught in eventFilter(); the rest of
    // the row has no filter and starts no drag.
    handle->installEventFilter(this);
    line->addWidget(handle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = style::label(priceTagFieldName(field), 15, pos_colors::kInk, 700);
    auto* place = style::label("", 12, pos_colors::kSlate);
    texts->addWidget(title);
    texts->addWidget(place);
    line->addLayout(texts, 1);
    auto* show = new QCheckBox;
    show->setObjectName(QString("price_tag_field_") + toName(field));
    // clicked fires for the user's clicks but not for setChecked(), so present() can set the box
    // without calling back.
    connect(show, &QCheckBox::clicked, this, [this, field](bool on) {
      if (callbacks_.show) callbacks_.show(field, on);
    });
    line->addWidget(show);
    rows_[field] = {row, handle, title, place, show};
    layout_->addWidget(row);
  }
}

void PriceTagFieldOrderList::present(const std::vector<PriceTagField>& order, const PriceTagFormConfig& form) {
  order_ = order;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Row& row = rows_.at(order_[i]);
    // The row is taken out of the layout before it goes in at its new place, as it would otherwise
    // be listed twice. Rows 0 to i are in their final order after each pass.
    layout_->removeWidget(row.row);
    layout_->insertWidget(static_cast<int>(i), row.row);
    const bool shown = form.isVisible(order_[i]);
    row.place->setText("ลำดับที่ " + QString::number(i + 1));
    setPosTextColor(row.title, shown ? pos_colors::kInk : pos_colors::kFaint);
    setPosBoxLook(row.row, shown ? posPanelLook(pos_colors::kClear, 8) : posPanelLook(kHiddenFieldRow, 8));
    row.show->setChecked(shown);
  }
}

// `to` counts places after the field has been taken out: moving 0 to 2 in A B C D gives B C A D. A
// `from` out of range returns the order as it was, while `to` is clamped.
std::vector<PriceTagField> PriceTagFieldOrderList::moved(std::vector<PriceTagField> order, int from, int to) {
  const int last = static_cast<int>(order.size()) - 1;
  if (from < 0 || from > last) return order;
  const PriceTagField field = order[from];
  order.erase(order.begin() + from);
  order.insert(order.begin() + std::clamp(to, 0, last), field);
  return order;
}

// Picks the first row whose bottom lies below y, so a point above the list gives 0 and one below
// it gives the last row. An empty order gives -1.
int PriceTagFieldOrderList::indexAt(int y) const {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (y < rows_.at(order_[i]).row->geometry().bottom()) return static_cast<int>(i);
  }
  return static_cast<int>(order_.size()) - 1;
}

bool PriceTagFieldOrderList::eventFilter(QObject* watched, QEvent* event) {
  auto* handle = qobject_cast<QWidget*>(watched);
  if (!handle) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (rows_.at(order_[i]).handle == handle) dragFrom_ = static_cast<int>(i);
    }
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && dragFrom_) {
    // Qt sends the release to the handle that was pressed even when the pointer has left it, so
    // the global position is mapped to this widget, whose coordinates the row geometries use.
    const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    const int from = *dragFrom_;
    const int to = indexAt(at.y());
    dragFrom_.reset();
    if (to != from && callbacks_.reorder) callbacks_.reorder(moved(order_, from, to));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tamberlo
