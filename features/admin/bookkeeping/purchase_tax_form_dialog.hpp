#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "platform/async/future.hpp"
#include "platform/time/clock.hpp"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class CommittedDigitsField;

// What the form hands back: the stored document, or the wish to delete it.
struct PurchaseTaxFormResult {
  bool save = false;
  bool remove = false;
  std::optional<PurchaseTaxEntry> draft;
};

struct PurchaseTaxFormInputs {
  std::optional<PurchaseTaxEntry> document;  // none for a new one
  double vatRate = 0.07;
  std::function<std::vector<PurchaseTaxEntry>(const std::string& taxId)> suppliers;
  // Checks and stores the draft while the form is open: true once stored,
  // false after a refusal (its notice shown), so the draft is never lost.
  std::function<Future<bool>(PurchaseTaxEntry draft)> save;
  const Clock* clock = nullptr;
};

// "บันทึกภาษีซื้อ" / "แก้ไขภาษีซื้อ": a supplier's tax invoice or credit note
// typed in, with the VAT worked out at the shop's rate.
class PurchaseTaxFormDialog : public QWidget {
  Q_OBJECT

 public:
  explicit PurchaseTaxFormDialog(PurchaseTaxFormInputs inputs, QWidget* parent = nullptr);
  ~PurchaseTaxFormDialog() override;

  PurchaseTaxEntry draft() const;
  double signedTotal() const;
  Future<void> save();
  void setDate(const DateTime& day);
  void applySupplierSuggestion(const PurchaseTaxEntry& document);
  const std::vector<PurchaseTaxEntry>& suggestions() const { return suggestions_; }

  // "#,##0.##" as th_TH writes it; the text a number field reads back.
  static QString moneyFixed(double value);
  static double parse(const QString& text);

 private:
  QHBoxLayout* actionBar();
  void connectAmounts();
  void recalcVat();
  void onTaxIdChanged(const QString& text);
  void showSuggestions();
  void refreshTotal();
  QLineEdit* amountField(const char* name, double value);
  QWidget* labelled(const QString& label, QWidget* field, const QString& helper = {});
  QWidget* toggle(QCheckBox* box, const QString& title, const QString& subtitle);

  PurchaseTaxFormInputs inputs_;
  DateTime date_;
  QPushButton* dateButton_ = nullptr;
  CommittedDigitsField* taxId_ = nullptr;
  QLineEdit* supplier_ = nullptr;
  QLineEdit* invoiceNo_ = nullptr;
  QLineEdit* branch_ = nullptr;
  QLineEdit* amountExVat_ = nullptr;
  QLineEdit* vat_ = nullptr;
  QLineEdit* amountNonVat_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QCheckBox* autoSync_ = nullptr;
  QCheckBox* creditNote_ = nullptr;
  QLabel* total_ = nullptr;
  QVBoxLayout* suggestionBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  std::vector<PurchaseTaxEntry> suggestions_;
  bool syncingVat_ = false;
  bool saving_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
