#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamberlo {

class CatalogIndex;
class StockCountSheet;

// The counted products as table rows over the sheet: name (with who counted
// it), stock on record, count, difference, cost, price and profit. The
// count, cost and price cells are edited in place; typed values live in the
// sheet, so rows out of view hold nothing.
class StockCountListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { name, onRecord, counted, difference, cost, price, profit };
  static constexpr int kColumns = 7;

  StockCountListModel(const CatalogIndex& index, const StockCountSheet& sheet, QObject* parent = nullptr);

  // The rows are shared, not copied: the full list is the page's sorted one.
  void setIds(std::shared_ptr<const std::vector<std::string>> ids);
  const std::vector<std::string>& ids() const { return *ids_; }
  const std::shared_ptr<const std::vector<std::string>>& sharedIds() const { return ids_; }
  // Repaints the rows in view (values changed, rows stayed).
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant display(const std::string& productId, int column) const;
  QVariant foreground(const std::string& productId, int column) const;

  const CatalogIndex& index_;
  const StockCountSheet& sheet_;
  std::shared_ptr<const std::vector<std::string>> ids_ = std::make_shared<const std::vector<std::string>>();
};

// The count, cost and price fields: digits and "." only, "—" as hint, the
// whole text selected when it reads as zero; every change goes to `onText`.
class StockCountFieldDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using OnText = std::function<void(const QModelIndex& index, const QString& text)>;
  explicit StockCountFieldDelegate(OnText onText, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), onText_(std::move(onText)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // The sheet already holds the value.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  // The text with every character but 0-9 and "." dropped.
  static QString digitsOnly(const QString& text);

 private:
  OnText onText_;
};

}  // namespace tamberlo
