#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "domain/models/sale/sale.hpp"
#include "services/bills/financial_document_service.hpp"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tamberlo {

std::string financialDocumentOutputName(FinancialDocumentOutput output);

// The buttons that put a credit note or a cancelled bill on slips, on an A4
// print or into a PDF file, with the refusal shown below them.
class FinancialDocumentActions : public QWidget {
  Q_OBJECT

 public:
  // The service is asked for at the first output.
  FinancialDocumentActions(std::function<FinancialDocumentService()> documents, Sale sale, bool enabled,
                           QWidget* parent = nullptr);
  ~FinancialDocumentActions() override;

  Future<void> output(FinancialDocumentOutput output);
  bool busy() const { return busy_; }
  QLabel* errorLabel() const { return error_; }

 private:
  void setBusy(bool busy);

  std::function<FinancialDocumentService()> documents_;
  Sale sale_;
  bool enabled_;
  bool busy_ = false;
  std::array<QPushButton*, 3> buttons_{};
  QProgressBar* progress_ = nullptr;
  QLabel* error_ = nullptr;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
