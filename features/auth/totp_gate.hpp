#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include "ui/dialogs/auth_dialog.hpp"

#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"

class QLineEdit;

namespace tamberlo {

// "ยืนยัน 2FA": a six-digit code of the account's TOTP secret, of the
// current 30-second step or one step either side.
class TotpGateDialog : public AuthDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 380;

  TotpGateDialog(std::string secret, const Clock& clock, Logger& logger, QWidget* parent = nullptr);

  void submit();
  QString errorText() const;

 private:
  std::string secret_;
  const Clock& clock_;
  Logger& logger_;
  QLineEdit* code_;
  class QLabel* error_;
};

// True only when a valid code was entered; a cancel gives false. Not
// dismissed by a tap outside.
Future<bool> showTotpGate(QWidget* page, std::string secret, const Clock& clock, Logger& logger);

}  // namespace tamberlo
