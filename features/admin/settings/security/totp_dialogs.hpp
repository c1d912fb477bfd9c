#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/shop_security_steps.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

// "สแกน QR ด้วยแอป Authenticator": the new secret and its QR; closes with a
// code that verifies for the secret, or with nothing.
class TotpEnrollDialog : public AuthDialog {
  Q_OBJECT

 public:
  TotpEnrollDialog(std::string secret, const std::vector<std::uint8_t>& qrPng, const Clock& clock,
                   QWidget* parent = nullptr);

  void submit();
  void copySecret();
  QString errorText() const;

 private:
  std::string secret_;
  const Clock& clock_;
  QLineEdit* code_;
  QLabel* error_;
};

// "ปิด 2FA" of the local regime: the shop password and a current code.
class TotpDisableDialog : public AuthDialog {
  Q_OBJECT

 public:
  using Submit = std::function<Future<ShopSecurityResult>(std::string password, std::string code)>;

  explicit TotpDisableDialog(Submit onSubmit, QWidget* parent = nullptr);

  Future<void> submit();
  QString errorText() const;

 private:
  void setBusy(bool busy);

  Submit submit_;
  QLineEdit* password_;
  QLineEdit* code_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* confirm_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The cloud regime's switch of two-factor: the current factors, and when
// enabling the new secret's QR with a code read from it.
class CloudTotpDialog : public AuthDialog {
  Q_OBJECT

 public:
  using Submit = std::function<Future<ShopSecurityResult>(std::string password, std::string ownerPin,
                                                          std::string currentCode, std::string newCode)>;

  CloudTotpDialog(bool enable, bool totpOn, std::string newSecret, const std::string& shopCode, Submit onSubmit,
                  QWidget* parent = nullptr);

  Future<void> submit();
  QString errorText() const;

 private:
  void setBusy(bool busy);

  Submit submit_;
  QLineEdit* password_;
  QLineEdit* pin_;
  QLineEdit* currentCode_ = nullptr;
  QLineEdit* newCode_ = nullptr;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* save_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The provisioning QR of a secret, as PNG bytes of `size` pixels.
std::vector<std::uint8_t> totpQrPng(const std::string& accountName, const std::string& secret, int size);

}  // namespace tamberlo
