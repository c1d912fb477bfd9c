#pragma once

#include <QLineEdit>
#include <array>
#include <optional>
#include <string>

#include "domain/models/counter_services/service_contact.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

class QComboBox;
class QLabel;

namespace tamberlo {

// What the editor answers: the kind and the seven trimmed texts.
struct ServiceContactDraft {
  ShopServiceKind kind = ShopServiceKind::transfer;
  std::string customerName, phone, nationalId, bankName, accountNo, accountName, billRef;
};

// One service contact's fields; pops its route with a draft on save.
class ServiceContactEditorPage : public PosWorkspace {
  Q_OBJECT

 public:
  ServiceContactEditorPage(Scheduler& scheduler, std::optional<ServiceContact> existing, QWidget* parent = nullptr);
  ~ServiceContactEditorPage() override;

  void save();

 private:
  QLineEdit* field(const char* key, const QString& label, const QString& hint = {});

  QComboBox* kind_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* nationalId_ = nullptr;
  QLineEdit* bank_ = nullptr;
  QLineEdit* account_ = nullptr;
  QLineEdit* accountName_ = nullptr;
  QLineEdit* billRef_ = nullptr;
  QLabel* error_ = nullptr;
  class QVBoxLayout* form_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
