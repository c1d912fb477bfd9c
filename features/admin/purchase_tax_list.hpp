#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "domain/models/purchase_tax_entry.hpp"

namespace tamberlo {

// The purchase-tax page's rows; the view asks only for the rows in sight.
class PurchaseTaxListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { subtitleRole = Qt::UserRole + 1, totalRole, vatRole, negativeRole, creditNoteRole };

  using QAbstractListModel::QAbstractListModel;

  void setEntries(std::vector<PurchaseTaxEntry> entries);
  const PurchaseTaxEntry& entryAt(int row) const { return entries_.at(static_cast<size_t>(row)); }
  const std::vector<PurchaseTaxEntry>& entries() const { return entries_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // amountExVat + vatAmount + amountNonVat, signs kept.
  static double entryTotal(const PurchaseTaxEntry& entry);
  static QString subtitleOf(const PurchaseTaxEntry& entry);

 private:
  std::vector<PurchaseTaxEntry> entries_;
};

// A row: the receipt badge, supplier over the details, the total (red below
// zero) over its VAT.
class PurchaseTaxRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 68;
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tamberlo
