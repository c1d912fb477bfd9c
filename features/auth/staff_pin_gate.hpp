#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include "ui/dialogs/auth_dialog.hpp"

#include "domain/models/staff/shop_staff.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/staff/staff_store.hpp"

class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

// The staff PIN dialog: pick a name of the shop's active staff, type the PIN.
// It redraws on every change of the staff store and keeps the selection.
class StaffPinSheet : public AuthDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;
  static constexpr int kListMaxHeight = 220;
  static constexpr int kRowHeight = 52;

  StaffPinSheet(StaffStore& staff, std::string shopCode, QWidget* parent = nullptr);

  // Closes with the staff member whose PIN matched.
  void submit();
  void selectStaff(const std::string& staffId);
  QString errorText() const;

 private:
  void rebuild();
  void retryCloud();

  StaffStore& staff_;
  std::string shopCode_;
  std::optional<ShopStaff> selected_;
  std::optional<QString> error_;
  bool retrying_ = false;
  QPushButton* reload_;
  QScrollArea* list_;
  QWidget* listHost_;
  QLabel* pinLabel_;
  QVBoxLayout* listColumn_;
  QLineEdit* pin_;
  QLabel* note_;
  QLabel* errorLabel_;
  QPushButton* submit_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Brings the shop's roster up to date (reload, an owner with the default
// PIN when none exists, a cloud pull, duplicate owners merged), then shows
// the staff PIN dialog over `page`. None when the dialog is cancelled or the
// page is gone; failures of the preparation reach the caller.
Future<std::optional<ShopStaff>> showStaffPinGate(QWidget* page, std::string ownerName, StaffStore& staff,
                                                  std::string shopCode);

}  // namespace tamberlo
