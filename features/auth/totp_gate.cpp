#include "features/auth/totp_gate.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "services/auth/totp.hpp"
#include "ui/pos_buttons.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_navigator.hpp"
#include "ui/pos_theme.hpp"

namespace tamberlo {

using namespace pos_colors;

TotpGateDialog::TotpGateDialog(std::string secret, const Clock& clock, Logger& logger, QWidget* parent)
    : AuthDialog(kWidth, parent),
      secret_(std::move(secret)),
      clock_(clock),
      logger_(logger),
      code_(makeDigitsField(6, false)),
      error_(new QLabel) {
  setObjectName("totp_gate");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel("ยืนยัน 2FA");
  PosTheme::textStyle(PosTextRole::headlineSmall).withWeight(800).applyTo(title);
  column->addWidget(title);
  auto* line = new QLabel("เปิดแอป Authenticator แล้วกรอกรหัส 6 หลัก");
  line->setWordWrap(true);
  PosTheme::thai(color(kSlate), 14).applyTo(line);
  column->addWidget(line);
  auto* label = new QLabel("รหัส 2FA");
  PosTheme::thai(color(kInk), 13).withWeight(600).applyTo(label);
  column->addWidget(label);
  code_->setObjectName("totp_code");
  connect(code_, &QLineEdit::returnPressed, this, [this] { submit(); });
  column->addWidget(code_);
  error_->setObjectName("totp_error");
  error_->setWordWrap(true);
  error_->hide();
  PosTheme::thai(color(kError), 13).applyTo(error_);
  column->addWidget(error_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("totp_cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
  actions->addWidget(cancel);
  QPushButton* confirm = makePosButton(PosButtonKind::filled, "ยืนยัน");
  confirm->setObjectName("totp_confirm");
  connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm);
  column->addLayout(actions);
  QTimer::singleShot(0, code_, [field = code_] { field->setFocus(); });
}

QString TotpGateDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TotpGateDialog::submit() {
  const std::string code = code_->text().trimmed().toStdString();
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
  recenter();
}

Future<bool> showTotpGate(QWidget* page, std::string secret, const Clock& clock, Logger& logger) {
  PosNavigator* navigator = PosNavigator::rootOf(page);
  if (!navigator) return Future<bool>::value(false);
  return navigator->pushFor<bool>(new TotpGateDialog(std::move(secret), clock, logger), RouteKind::dialog, false)
      .then([](const std::optional<bool>& passed) { return passed.value_or(false); });
}

}  // namespace tamberlo
