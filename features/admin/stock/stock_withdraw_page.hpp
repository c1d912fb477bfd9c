#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/catalog/stock_withdraw.hpp"
#include "platform/async/future.hpp"
#include "services/stock/stock_withdraw_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;

namespace tamberlo {

class InventoryAlerts;
class PosChip;
class CatalogProviders;
class Clock;
class Scheduler;
class StockLedger;
class StockWithdrawStore;
struct TillSharedState;

struct StockWithdrawServices {
  TillSharedState& shared;
  StockLedger& ledger;
  // The shop's withdrawals as listed, and the withdrawal itself.
  StockWithdrawStore& withdraws;
  StockWithdrawService withdrawal;
  Scheduler& scheduler;
  const Clock& clock;
};

// The withdrawals shown, newest first; the view asks only for those in sight.
class StockWithdrawHistoryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void setRows(std::vector<StockWithdraw> rows);
  const StockWithdraw& at(int row) const { return rows_[size_t(row)]; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<StockWithdraw> rows_;
};

class StockWithdrawCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 88;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Stock that leaves the shop without a sale: the history with its search
// and details, and the editor that records a withdrawal.
class AdminStockWithdrawPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminStockWithdrawPage(StockWithdrawServices services, QWidget* parent = nullptr);
  ~AdminStockWithdrawPage() override;

  Future<void> openNew();
  Future<void> showDetail(const StockWithdraw& withdraw);
  // Lowers the stock, stores the withdrawal and tells the shop.
  Future<void> commit(std::vector<StockWithdrawLine> lines, StockWithdrawReason reason, std::string note);

  StockWithdrawHistoryModel* history() const { return model_; }
  QListView* list() const { return list_; }
  QLineEdit* search() const { return search_; }
  QString emptyText() const;

 private:
  void rebuild();

  StockWithdrawServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QLineEdit* search_;
  QStackedWidget* stack_;
  QLabel* empty_;
  StockWithdrawHistoryModel* model_;
  QListView* list_;
};

// The editor of one withdrawal: reason chips, picked products with their
// quantities, a note and the confirm button.
class StockWithdrawEditor : public QWidget {
  Q_OBJECT

 public:
  using Commit = std::function<Future<void>(std::vector<StockWithdrawLine>, StockWithdrawReason, std::string)>;
  StockWithdrawEditor(StockWithdrawServices services, Commit commit, QWidget* parent = nullptr);
  ~StockWithdrawEditor() override;

  void pickProduct();
  // Adds a line for the product, quantity "1"; false when it is listed.
  bool addProduct(const Product& product);
  void removeLine(size_t index);
  void setQuantity(size_t index, const QString& text);
  void setReason(StockWithdrawReason reason);
  void submit();

  StockWithdrawReason reason() const { return reason_; }
  size_t lineCount() const { return lines_.size(); }
  bool saving() const { return saving_; }
  QPushButton* confirmButton() const { return confirm_; }

 private:
  struct DraftLine {
    Product product;
    QLineEdit* qty;
  };
  void rebuildLines();
  void refreshChips();
  Future<void> runSubmit();

  StockWithdrawServices services_;
  Commit commit_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  StockWithdrawReason reason_ = StockWithdrawReason::storeUse;
  std::vector<DraftLine> lines_;
  bool saving_ = false;
  std::vector<PosChip*> chips_;
  QVBoxLayout* linesBox_;
  QLabel* noLines_;
  QTextEdit* note_;
  QPushButton* confirm_;
};

// The picker of the editor: a search over the catalogue (80 at most) with
// the scan button; the tapped product, or none.
Future<std::optional<Product>> pickStockWithdrawProduct(QWidget* context, CatalogProviders& catalog,
                                                        const StockLedger& ledger);

}  // namespace tamberlo
