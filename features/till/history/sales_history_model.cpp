/*
 * Offers the shown bills to the view as a flat list. A new query result replaces them all under a
 * model reset, while single bills are swapped in place with a change signal for their row. saleAt
 * gives null outside the list, which its callers test.
 */
#include "features/till/history/sales_history_model.hpp"

#include <algorithm>

#include "ui/text/qt_text.hpp"

namespace tamberlo {

int SalesHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sales_.size());
}

QVariant SalesHistoryModel::data(const QModelIndex& index, int role) const {
  const SaleRow sale = saleAt(index.row());
  if (!sale) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return qs(sale->receiptNo);
  return {};
}

void SalesHistoryModel::setSales(std::vector<SaleRow> sales) {
  beginResetModel();
  sales_ = std::move(sales);
  endResetModel();
}

SaleRow SalesHistoryModel::saleAt(int row) const {
  return row >= 0 && row < static_cast<int>(sales_.size()) ? sales_[static_cast<size_t>(row)] : nullptr;
}

void SalesHistoryModel::refreshRows(int first, int last, const std::function<SaleRow(const Sale&)>& lookup) {
  first = std::max(first, 0);
  last = std::min(last, rowCount() - 1);
  for (int row = first; row <= last; ++row) {
    SaleRow& shown = sales_[static_cast<size_t>(row)];
    const SaleRow now = lookup(*shown);
    // A bill the lookup does not know keeps its row, and an unchanged one sends no signal, sparing
    // a repaint.
    if (!now || now == shown) continue;
    shown = now;
    emit dataChanged(index(row), index(row));
  }
}

}  // namespace tamberlo
