#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "domain/models/accounting/shop_expense.hpp"

namespace tamberlo {

// The expenses page's cards; the view asks only for the cards in sight.
class ExpenseListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { detailsRole = Qt::UserRole + 1, dayRole, noteRole, amountRole };

  using QAbstractListModel::QAbstractListModel;

  void setExpenses(std::vector<ShopExpense> expenses);
  const ShopExpense& expenseAt(int row) const { return expenses_.at(static_cast<size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // "#,##0.##" as en_US writes it.
  static QString money(double amount);
  // "d MMM yyyy" in Thai month abbreviations, Gregorian year.
  static QString day(const DateTime& time);

 private:
  std::vector<ShopExpense> expenses_;
};

// A card: the payments badge, title, labels, day and actor, note; the amount
// in dark red over the delete button at the right.
class ExpenseCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kCardHeight = 104;
  using QStyledItemDelegate::QStyledItemDelegate;

  static QRect deleteButtonRect(const QRect& card);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ExpenseList : public QListView {
  Q_OBJECT

 public:
  explicit ExpenseList(ExpenseListModel* model, QWidget* parent = nullptr);

 signals:
  void opened(int row);
  void deleteAsked(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tamberlo
