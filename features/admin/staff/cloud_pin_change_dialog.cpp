/*
 * Asks the owner for the current shop password, the current PIN and an optional one-time code, and
 * closes with them as PinChangeFactors. Only their form is checked here; whether they are right is
 * left to the caller. Cancelling, closing and a missing navigator all reach the caller as an empty
 * optional.
 */
#include "features/admin/staff/cloud_pin_change_dialog.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"

namespace tamberlo {

CloudPinChangeDialog::CloudPinChangeDialog(QWidget* parent)
    : AuthDialog(kWidth, parent),
      password_(makePasswordField()),
      pin_(makeDigitsField(12, true)),
      code_(makeDigitsField(6, false)),
      error_(new PosWrappedLabel) {
  setObjectName("cloud_pin_change_dialog");
  QVBoxLayout* column = dialogColumn(this, "ยืนยันเปลี่ยน PIN เจ้าของร้าน", 12);
  column->addWidget(dialogText("PIN ใหม่จะใช้เข้าร้านจากเครื่องอื่นด้วย ยืนยันข้อมูลเดิมก่อนบันทึก"));
  const struct {
    const char* title;
    const char* key;
    QLineEdit* field;
  } fields[] = {{"รหัสผ่านร้านปัจจุบัน", "cloud_pin_current_password", password_},
                {"PIN เจ้าของร้านเดิม", "cloud_pin_current_pin", pin_},
                {"OTP 6 หลัก (ถ้าเปิด 2FA)", "cloud_pin_current_otp", code_}};
  for (const auto& f : fields) {
    column->addWidget(fieldTitle(f.title));
    f.field->setObjectName(f.key);
    column->addWidget(f.field);
  }
  // Enter in the last field does the same as the confirm button.
  connect(code_, &QLineEdit::returnPressed, this, [this] { confirm(); });
  addErrorLine(column, error_, "cloud_pin_change_error");

  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("cloud_pin_change_cancel");
  // Closes with the same optional type as confirm, only empty.
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::optional<PinChangeFactors>()); });
  actions->addWidget(cancel);
  QPushButton* confirmButton = makePosButton(PosButtonKind::filled, "ยืนยันเปลี่ยน PIN");
  confirmButton->setObjectName("cloud_pin_change_confirm");
  connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
  actions->addWidget(confirmButton);
}

// Empty until the error line has been shown.
QString CloudPinChangeDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void CloudPinChangeDialog::confirm() {
  // Static, so each pattern is compiled once. A PIN of "1234" passes, while "123" is too short.
  static const QRegularExpression pinRule("^\\d{4,12}$");
  static const QRegularExpression codeRule("^\\d{6}$");
  // The password is measured as typed, untrimmed.
  const QString password = password_->text();
  // Counts code points and not UTF-16 units: three emoji outside the basic plane are 3 and too
  // short, although QString::size would give 6.
  const qsizetype length = password.toUcs4().size();
  const QString pin = pin_->text();
  const QString code = code_->text();
  // An empty code is allowed and is passed on as nullopt, but a partly typed one such as "12345"
  // stops the form.
  if (length >= 4 && length <= 128 && pinRule.match(pin).hasMatch() &&
      (code.isEmpty() || codeRule.match(code).hasMatch())) {
    closeWith(std::optional<PinChangeFactors>(
        PinChangeFactors{.currentPassword = password.toStdString(),
                         .ownerPin = pin.toStdString(),
                         .totpCode = code.isEmpty() ? std::nullopt : std::optional(code.toStdString())}));
    return;
  }
  error_->setText("กรอกรหัสผ่านร้าน PIN เดิม และ OTP ถ้าเปิด 2FA");
  error_->show();
  // The error line makes the dialog taller, so it is centred again.
  recenter();
}

Future<std::optional<PinChangeFactors>> showCloudPinChangeDialog(QWidget* page) {
  PosNavigator* navigator = PosNavigator::rootOf(page);
  // Without a navigator no dialog can open, and the caller gets the same answer as for a cancel.
  if (!navigator) return Future<std::optional<PinChangeFactors>>::value(std::nullopt);
  // The outer optional is empty when the route closes without a result, the inner one on cancel;
  // both become one nullopt.
  return navigator->pushFor<std::optional<PinChangeFactors>>(new CloudPinChangeDialog, RouteKind::dialog, true)
      .then(
          [](const std::optional<std::optional<PinChangeFactors>>& closed) { return closed ? *closed : std::nullopt; });
}

}  // namespace tamberlo
