/*
 * Declares a workspace page over ShopExpense records and the bundle of services it is built from.
 * The bundle mixes references with one callable: the page borrows the stores, scheduler and clock,
 * which must outlive it, and holds leave by value. An ExpenseDraft reaches saveDraft() with the
 * expense being edited, or with nothing for a new one. The category choice is an optional both in
 * category_ and beside each chip, so the two compare directly.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/models/accounting/shop_expense.hpp"
#include "features/admin/bookkeeping/expense_editor_sheet.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "platform/time/clock.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tamberlo {

class ExpenseList;
class ExpenseListModel;
class PosChip;
class ExpenseStore;
class ReportDataHolders;
struct TillSharedState;

// The page registration fills this with designated initialisers, which must follow the declaration
// order, so moving a field here breaks that call.
struct AdminExpensesPageServices {
  TillSharedState& shared;
  ExpenseStore& expenses;
  ReportDataHolders& reports;
  Scheduler& scheduler;
  const Clock& clock;
  std::function<void()> leave;
};

// "บันทึกค่าใช้จ่าย": the shop's running costs of the report period, by
// category and search, with their sum; added, edited and deleted here.
class AdminExpensesPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminExpensesPage(AdminExpensesPageServices services, QWidget* parent = nullptr);
  ~AdminExpensesPage() override;

  Future<void> refresh();
  void openEditor(std::optional<ShopExpense> existing = std::nullopt);
  void confirmDelete(const ShopExpense& expense);
  void setCategory(std::optional<ExpenseCategory> category);
  std::vector<ShopExpense> filtered() const;
  ExpenseListModel* model() const { return model_; }
  ExpenseList* list() const { return list_; }

 private:
  void rebuild();
  Future<void> saveDraft(ExpenseDraft draft, std::optional<ShopExpense> existing);
  void notice(const QString& text) const;
  std::string shopId() const;

  AdminExpensesPageServices s_;
  std::optional<ExpenseCategory> category_;
  QLineEdit* search_ = nullptr;
  std::vector<std::pair<std::optional<ExpenseCategory>, PosChip*>> chips_;
  QLabel* count_ = nullptr;
  QLabel* sum_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* empty_ = nullptr;
  ExpenseListModel* model_ = nullptr;
  ExpenseList* list_ = nullptr;
  std::vector<Subscription> watches_;
  // Lets work that finishes later hold a weak pointer and notice that the page is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
