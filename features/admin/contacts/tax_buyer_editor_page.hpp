#pragma once

#include <QLineEdit>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/accounting/tax_buyer.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tamberlo {

// What the editor answers: the six trimmed texts.
struct TaxBuyerDraft {
  std::string taxId, name, branch, address, phone, note;
};

// One tax buyer's fields; pops its route with a draft on save.
class TaxBuyerEditorPage : public PosWorkspace {
  Q_OBJECT

 public:
  TaxBuyerEditorPage(Scheduler& scheduler, const std::optional<TaxBuyer>& existing, QWidget* parent = nullptr);
  ~TaxBuyerEditorPage() override;

  void save();

 private:
  QLineEdit* field(const char* key, const QString& label, const QString& hint = {});

  QLineEdit* taxId_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* branch_ = nullptr;
  QPlainTextEdit* address_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* note_ = nullptr;
  QLabel* error_ = nullptr;
  QVBoxLayout* form_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
