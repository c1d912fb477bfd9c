#pragma once

#include <memory>

#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

// Moves the shop once from the password kept on this device to the cloud
// shop password, from the owner's own device.
class ShopPasswordEnrollmentCard : public QWidget {
  Q_OBJECT

 public:
  explicit ShopPasswordEnrollmentCard(ShopSecurityServices services, QWidget* parent = nullptr);

  Future<void> openDialog();

 private:
  void rebuild();

  ShopSecurityServices s_;
  QWidget* card_ = nullptr;
};

// "เปิดใช้รหัสร้านบนเครื่องอื่น": the existing factors, checked here first,
// then the owner's Google or Apple sign-in and the cloud's enrolment. One
// operation id per dialog, sent again on a retry.
class EnrollmentDialog : public AuthDialog {
  Q_OBJECT

 public:
  EnrollmentDialog(ShopSecurityServices services, StoreSession session, ShopAuthAccount account,
                   QWidget* parent = nullptr);

  Future<void> submit(bool google);
  bool ownerTest() const;
  const std::string& operationId() const { return operationId_; }
  QString errorText() const;

 private:
  bool localChecksPass(std::string& ownerId, std::string& ownerName) const;
  void setBusy(bool busy);
  void setError(const QString& text);
  void refresh();

  ShopSecurityServices s_;
  StoreSession session_;
  ShopAuthAccount account_;
  std::string operationId_;
  QWidget* form_;
  QLabel* changed_;
  QLineEdit* password_;
  QLineEdit* pin_;
  QLineEdit* code_ = nullptr;
  QLabel* error_;
  QPushButton* google_;
  QPushButton* apple_;
  QPushButton* close_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
