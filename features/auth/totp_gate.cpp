/*
 * Asks for a six-digit authenticator code and reports whether it was accepted. showTotpGate pushes
 * the dialog and turns its outcome into a plain bool. In the dialog, Enter and the confirm button
 * both run submit, which closes with true on a valid code and otherwise shows the error and stays
 * open for another try. Cancel closes with false.
 */
#include "features/auth/totp_gate.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "services/auth/totp.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

using namespace pos_colors;

TotpGateDialog::TotpGateDialog(std::string secret, const Clock& clock, Logger& logger, QWidget* parent)
    : AuthDialog(kWidth, parent),
      secret_(std::move(secret)),
      clock_(clock),
      logger_(logger),
      code_(makeDigitsField(6, false)),
      error_(new PosWrappedLabel) {
  setObjectName("totp_gate");
  QVBoxLayout* column = dialogColumn(this, "ยืนยัน 2FA");
  column->addWidget(dialogText("เปิดแอป Authenticator แล้วกรอกรหัส 6 หลัก"));
  column->addWidget(fieldTitle("รหัส 2FA"));
  code_->setObjectName("totp_code");
  connect(code_, &QLineEdit::returnPressed, this, [this] { submit(); });
  column->addWidget(code_);
  addErrorLine(column, error_, "totp_error");

  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("totp_cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
  actions->addWidget(cancel);
  QPushButton* confirm = makePosButton(PosButtonKind::filled, "ยืนยัน");
  confirm->setObjectName("totp_confirm");
  connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm);
  // Focus is requested once control is back in the event loop, because the dialog is not on screen
  // while its constructor runs. With the field as context, the call is dropped if the field is
  // destroyed first.
  QTimer::singleShot(0, code_, [field = code_] { field->setFocus(); });
}

// The label may hold text while hidden, so visibility decides whether there is an error.
QString TotpGateDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TotpGateDialog::submit() {
  const std::string code = code_->text().trimmed().toStdString();
  // Starts as false, so an exception from verify counts as a refusal and shows the same message as
  // a wrong code.
  bool passed = false;
  try {
    passed = Totp::verify(secret_, code, clock_.now());
  } catch (const std::exception& e) {
    // A stored secret that is not Base32: the code cannot be checked.
    logger_.debug(std::string("totp gate verify failed: ") + e.what());
  }
  if (passed) {
    closeWith(true);
    return;
  }
  error_->setText("รหัสไม่ถูกต้องหรือหมดอายุ");
  error_->show();
  // The error line adds height, so the dialog is centred again.
  recenter();
}

Future<bool> showTotpGate(QWidget* page, std::string secret, const Clock& clock, Logger& logger) {
  PosNavigator* navigator = PosNavigator::rootOf(page);
  // With no navigator the question cannot be asked, and the answer is a refusal.
  if (!navigator) return Future<bool>::value(false);
  // A dialog that ends without a value also counts as not passed.
  return navigator->pushFor<bool>(new TotpGateDialog(std::move(secret), clock, logger), RouteKind::dialog, false)
      .then([](const std::optional<bool>& passed) { return passed.value_or(false); });
}

}  // namespace tamberlo
