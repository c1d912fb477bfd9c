#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "services/staff/pin_change_factors.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// "ยืนยันเปลี่ยน PIN เจ้าของร้าน": the current shop password, owner PIN and,
// with two-factor on, a code; checks only their form.
class CloudPinChangeDialog : public AuthDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440;

  explicit CloudPinChangeDialog(QWidget* parent = nullptr);

  void confirm();
  QString errorText() const;

 private:
  QLineEdit* password_;
  QLineEdit* pin_;
  QLineEdit* code_;
  QLabel* error_;
};

// The dialog over `page`; none when cancelled or dismissed.
Future<std::optional<PinChangeFactors>> showCloudPinChangeDialog(QWidget* page);

}  // namespace tamberlo
