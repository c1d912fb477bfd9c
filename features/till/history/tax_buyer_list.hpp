#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "domain/models/accounting/tax_buyer.hpp"

namespace tamberlo {

// The buyers of a list in the book's order, one row each.
class TaxBuyerListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void setBuyers(std::vector<TaxBuyer> buyers);
  const std::vector<TaxBuyer>& buyers() const { return buyers_; }

 private:
  std::vector<TaxBuyer> buyers_;
};

// A buyer row: a round badge with the name's first character ("?" for
// none), the name, and below it the tax id, branch and phone.
class TaxBuyerRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The row's subtitle: tax id, trimmed branch and trimmed phone, the filled
// ones joined by " · ".
QString taxBuyerSubtitle(const TaxBuyer& buyer);
// The first grapheme of the name, "?" for an empty one.
QString taxBuyerBadge(const TaxBuyer& buyer);

// A list view of buyer rows whose taps hand over the buyer.
QListView* makeTaxBuyerList(TaxBuyerListModel* model, std::function<void(const TaxBuyer&)> onTap,
                            QWidget* parent = nullptr);

}  // namespace tamberlo
