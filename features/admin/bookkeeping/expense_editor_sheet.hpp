/*
 * Declares a widget for entering one expense and the plain struct its save action receives. The
 * form keeps the chosen day, category and payment method in fields of its own next to the input
 * widgets, since those values have no line edit to hold them. Saving is asynchronous: the action
 * passed to the constructor returns a future, and the sheet's own save is a coroutine-style call
 * returning one too.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/accounting/shop_expense.hpp"
#include "platform/async/future.hpp"
#include "platform/time/clock.hpp"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamberlo {

class PosChip;

// What the editor hands to its page on save.
struct ExpenseDraft {
  std::string title;
  double amount = 0;
  DateTime spentAt;
  ExpenseCategory category = ExpenseCategory::other;
  ExpensePayMethod payMethod = ExpensePayMethod::cash;
  std::string note;
  std::string actor;
};

// The full-screen editor of one expense; it saves through the page's action
// and closes once that succeeded.
class ExpenseEditorSheet : public QWidget {
  Q_OBJECT

 public:
  ExpenseEditorSheet(std::optional<ShopExpense> existing, std::string staffName, const Clock& clock,
                     std::function<Future<void>(ExpenseDraft)> save, QWidget* parent = nullptr);
  ~ExpenseEditorSheet() override;

  Future<void> save();
  void pickDay(const CivilDate& day);
  const DateTime& spentAt() const { return spentAt_; }

  // 150 → "150", 150.5 → "150.50".
  static QString amountText(double amount);

 private:
  void showChoices();
  void notice(const QString& text) const;

  std::optional<ShopExpense> existing_;
  // Held by reference, so the clock passed in has to outlive the sheet.
  const Clock& clock_;
  std::function<Future<void>(ExpenseDraft)> save_;
  QLineEdit* title_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QLineEdit* actor_ = nullptr;
  QLabel* day_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  std::vector<std::pair<ExpenseCategory, PosChip*>> categoryChips_;
  std::vector<std::pair<ExpensePayMethod, PosChip*>> payChips_;
  DateTime spentAt_;
  ExpenseCategory category_ = ExpenseCategory::other;
  ExpensePayMethod payMethod_ = ExpensePayMethod::cash;
  bool saving_ = false;
  // A weak_ptr taken from this flag expires together with the sheet, which lets a late
  // continuation find out without touching the sheet itself.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
