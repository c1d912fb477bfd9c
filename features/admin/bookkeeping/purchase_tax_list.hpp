#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "ui/icons/material_icons.hpp"

namespace tamberlo {

// The purchase-tax page's rows; the view asks only for the rows in sight.
class PurchaseTaxListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { subtitleRole = Qt::UserRole + 1, totalRole, vatRole, negativeRole, creditNoteRole };

  using QAbstractListModel::QAbstractListModel;

  // The listed places of `source`, which must outlive the rows: the page
  // lists again whenever the shop's documents change.
  void setRows(const std::vector<PurchaseTaxEntry>& source, std::vector<size_t> rows);
  const PurchaseTaxEntry& entryAt(int row) const { return source_->at(rows_.at(static_cast<size_t>(row))); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // amountExVat + vatAmount + amountNonVat, signs kept.
  static double entryTotal(const PurchaseTaxEntry& entry);
  static QString subtitleOf(const PurchaseTaxEntry& entry);
  // The till icon of the row's badge: "receipt" for a credit note,
  // "receipt_long" for an invoice.
  static MaterialIcon badgeIconOf(bool creditNote);

 private:
  const std::vector<PurchaseTaxEntry>* source_ = nullptr;
  std::vector<size_t> rows_;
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
