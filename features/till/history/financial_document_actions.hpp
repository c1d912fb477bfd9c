#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "domain/models/sale/sale.hpp"
#include "features/till/history/sales_history_services.hpp"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tamberlo {

enum class FinancialDocumentOutput { slip, a4, pdf };
std::string financialDocumentOutputName(FinancialDocumentOutput output);

// The paper or file form of a credit note or a cancelled bill: both copies
// ("ต้นฉบับ", "สำเนา") as slips, as an A4 print or as a PDF file.
class FinancialDocumentActions : public QWidget {
  Q_OBJECT

 public:
  FinancialDocumentActions(const SalesHistoryServices& services, Sale sale, bool enabled, QWidget* parent = nullptr);
  ~FinancialDocumentActions() override;

  Future<void> output(FinancialDocumentOutput output);
  bool busy() const { return busy_; }
  QLabel* errorLabel() const { return error_; }

 private:
  Future<void> produce(FinancialDocumentOutput output);
  void setBusy(bool busy);

  SalesHistoryServices services_;
  Sale sale_;
  bool enabled_;
  bool busy_ = false;
  std::array<QPushButton*, 3> buttons_{};
  QProgressBar* progress_ = nullptr;
  QLabel* error_ = nullptr;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
