/*
 * Asks for an owner PIN, a one-time code or both, depending on the flags, and answers with the
 * digits entered. The constructor creates only the fields the flags call for, so a null pin_ or
 * code_ means that field is not shown. submit() checks the digits' form, then either closes the
 * route with the factors or shows an error and stays open. showShopPasswordFactorDialog() wraps
 * this in a future that gives none for every way of closing without factors.
 */
#include "ui/dialogs/shop_password_factor_dialog.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
using namespace pos_colors;

ShopPasswordFactorDialog::ShopPasswordFactorDialog(ShopPasswordFactorFlags flags, QWidget* parent)
    : AuthDialog(kWidth, parent), flags_(flags), instruction_(new PosWrappedLabel), error_(new PosWrappedLabel) {
  setObjectName("shop_password_factor_dialog");
  QVBoxLayout* column = dialogColumn(this, "ยืนยันเจ้าของร้าน", 10);
  instruction_->setObjectName("shop_password_instruction");
  instruction_->setWordWrap(true);
  PosTheme::thai(color(kSlate), 14).applyTo(instruction_);
  column->addWidget(instruction_);
  // The order matters: once the no-field and no-PIN cases are gone, the remaining branches can all
  // assume a PIN field and differ only in whether the code is required, optional or absent.
  if (!hasFields()) {
    instruction_->setText("ไม่พบขั้นตอนยืนยันที่ต้องกรอก กรุณาปิดแล้วลองใหม่");
  } else if (!flags_.ownerPinRequired) {
    instruction_->setText("กรอก OTP 6 หลักจากแอปยืนยันตัวตน");
  } else if (flags_.totpRequired) {
    instruction_->setText("กรอก PIN เจ้าของร้านเดิมและ OTP 6 หลักจากแอปยืนยันตัวตน");
  } else if (showsCode()) {
    instruction_->setText("ใช้ PIN เจ้าของร้านเดิม หากเปิด 2FA ให้กรอก OTP จากแอปยืนยันตัวตนด้วย");
  } else {
    instruction_->setText("กรอก PIN เจ้าของร้านเดิม");
  }
  if (flags_.ownerPinRequired) {
    column->addWidget(fieldTitle("PIN เจ้าของร้าน"));
    // The field itself caps the PIN at 12 digits; the minimum of 4 is checked in submit().
    pin_ = makeDigitsField(12, true);
    pin_->setObjectName("shop_password_owner_pin");
    column->addWidget(pin_);
  }
  if (showsCode()) {
    column->addWidget(fieldTitle(flags_.totpRequired ? "OTP 6 หลัก" : "OTP 6 หลัก (ถ้าเปิด 2FA)"));
    code_ = makeDigitsField(6, false);
    code_->setObjectName("shop_password_otp");
    connect(code_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(code_);
  }
  if (pin_) {
    // "next" moves on to the code; "done" submits only without one.
    connect(pin_, &QLineEdit::returnPressed, this, [this] {
      if (code_) {
        code_->setFocus();
      } else {
        submit();
      }
    });
  }
  addErrorLine(column, error_, "shop_password_error");

  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("shop_password_factors_cancel");
  // Cancel closes with an empty optional of the same type submit() uses, because std::any gives a
  // value back only under its exact type.
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::optional<ShopPasswordFactors>()); });
  actions->addWidget(cancel);
  QPushButton* confirm = makePosButton(PosButtonKind::filled, "ยืนยันและเข้าสู่ระบบ");
  confirm->setObjectName("shop_password_factors_continue");
  confirm->setEnabled(hasFields());
  connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm);
}

// isHidden() is true only after an explicit hide, so the error can be read even while the dialog
// itself is not on screen.
QString ShopPasswordFactorDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// One message states the rule for all shown fields and does not tell which of them failed. The
// branches follow the same flags as the instruction text.
QString ShopPasswordFactorDialog::refusal() const {
  if (!flags_.ownerPinRequired) return "กรอก OTP 6 หลัก";
  if (flags_.totpRequired) return "กรอก PIN เจ้าของร้าน 4–12 หลัก และ OTP 6 หลัก";
  if (showsCode()) return "กรอก PIN เจ้าของร้าน 4–12 หลัก และ OTP 6 หลักถ้าเปิด 2FA";
  return "กรอก PIN เจ้าของร้าน 4–12 หลัก";
}

void ShopPasswordFactorDialog::submit() {
  if (!hasFields()) return;
  static const QRegularExpression pinRule("^\\d{4,12}$");
  static const QRegularExpression codeRule("^\\d{6}$");
  const QString pin = pin_ ? pin_->text() : QString();
  const QString code = code_ ? code_->text() : QString();
  const bool pinOk = !flags_.ownerPinRequired || pinRule.match(pin).hasMatch();
  // A code is checked when it is required or when something was typed. With the default flags, PIN
  // "1234" and no code passes, while PIN "1234" with code "123" is refused.
  const bool codeOk = !(flags_.totpRequired || !code.isEmpty()) || codeRule.match(code).hasMatch();
  if (pinOk && codeOk) {
    // Without a PIN field ownerPin is an empty string; an empty code becomes nullopt, so the
    // receiver can tell that none was given.
    ShopPasswordFactors factors{.ownerPin = pin.toStdString(),
                                .totpCode = code.isEmpty() ? std::nullopt : std::optional(code.toStdString())};
    closeWith(std::optional<ShopPasswordFactors>(factors));
    return;
  }
  error_->setText(refusal());
  error_->show();
  // The error line changes the height the content needs, so the dialog is sized and centred again.
  recenter();
}

Future<std::optional<ShopPasswordFactors>> showShopPasswordFactorDialog(QWidget* page, ShopPasswordFactorFlags flags) {
  PosNavigator* navigator = PosNavigator::rootOf(page);
  if ((!flags.ownerPinRequired && !flags.totpRequired && !flags.collectOptionalTotp) || !navigator) {
    return Future<std::optional<ShopPasswordFactors>>::value(std::nullopt);
  }
  return navigator
      ->pushFor<std::optional<ShopPasswordFactors>>(new ShopPasswordFactorDialog(flags), RouteKind::dialog, true)
      .then([](const std::optional<std::optional<ShopPasswordFactors>>& closed) {
        // The outer optional is empty when the route closed without a value, the inner one after
        // Cancel; callers see both as none.
        return closed ? *closed : std::nullopt;
      });
}

}  // namespace tamberlo
