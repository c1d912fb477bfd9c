#pragma once

#include <QAbstractListModel>
#include <functional>
#include <vector>

#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// The shown bills of the history, one row each; the view paints only the
// rows on screen, so a year of bills costs one reset.
class SalesHistoryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kSaleRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void setSales(std::vector<SaleRow> sales);
  const std::vector<SaleRow>& sales() const { return sales_; }
  SaleRow saleAt(int row) const;
  // Replaces the rows in [first, last] whose bill the lookup now gives
  // otherwise (a void or an edit), without waiting for the next query.
  void refreshRows(int first, int last, const std::function<SaleRow(const Sale&)>& lookup);

 private:
  std::vector<SaleRow> sales_;
};

}  // namespace tamberlo
