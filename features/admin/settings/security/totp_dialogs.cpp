/*
 * Builds the three dialogs that turn two-factor sign-in on or off, plus the QR image they show.
 * The enrol dialog checks the typed code itself against its secret and closes with that code as a
 * std::string. The other two pass their fields to a submit callback, await its result, and either
 * close with true or show the message and stay open for another try. Cancel closes with an empty
 * string or false, matching the type the opener casts the answer to.
 */
#include "features/admin/settings/security/totp_dialogs.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "services/auth/totp.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"

namespace tamberlo {
namespace {

// Scales smoothly to the wanted side, for example 280 pixels down to 220. If the bytes do not
// decode, the pixmap stays null and the label keeps its fixed size but is blank.
QLabel* totpQrImage(const std::vector<std::uint8_t>& png, int side, const char* key) {
  QPixmap pixmap;
  pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
  auto* image = new QLabel;
  image->setObjectName(key);
  image->setFixedSize(side, side);
  image->setPixmap(pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return image;
}

// Returns the field it was given, so a caller can create, add and store an optional field in one
// expression.
QLineEdit* totpTitledField(QVBoxLayout* column, const QString& title, QLineEdit* field, const char* key) {
  column->addWidget(fieldTitle(title));
  field->setObjectName(key);
  column->addWidget(field);
  return field;
}

// Empty text hides the line, which is how an earlier error is cleared. Showing or hiding it can
// change the dialog's height, hence the recentering.
void showTotpError(QLabel* error, const QString& text, AuthDialog* dialog) {
  error->setText(text);
  error->setVisible(!text.isEmpty());
  dialog->recenter();
}

}  // namespace

// The payment QR encoder serves as a plain text-to-QR renderer here; what it encodes is the
// otpauth URI that authenticator apps scan.
std::vector<std::uint8_t> totpQrPng(const std::string& accountName, const std::string& secret, int size) {
  return PromptPayQr::toPng(Totp::otpauthUri(accountName, secret), size);
}

TotpEnrollDialog::TotpEnrollDialog(std::string secret, const std::vector<std::uint8_t>& qrPng, const Clock& clock,
                                   QWidget* parent)
    : AuthDialog(408, parent),
      secret_(std::move(secret)),
      clock_(clock),
      code_(makeDigitsField(6, false)),
      error_(new PosWrappedLabel) {
  setObjectName("totp_enroll_dialog");
  QVBoxLayout* column = dialogColumn(this, "สแกน QR ด้วยแอป Authenticator", 8);
  for (const char* line :
       {"1) เปิด Google Authenticator / Microsoft Authenticator", "2) สแกน QR หรือพิมพ์รหัสลับ", "3) กรอกรหัส 6 หลักเพื่อยืนยัน"}) {
    column->addWidget(dialogText(line));
  }
  column->addWidget(totpQrImage(qrPng, 220, "totp_enroll_qr"), 0, Qt::AlignHCenter);
  // Reads the member, because the parameter secret was already moved from in the initializer list.
  auto* shown = new PosWrappedLabel(QString::fromStdString(Totp::formatSecret(secret_)));
  shown->setObjectName("totp_enroll_secret");
  // On a phone the groups of four go on over two lines.
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  shown->setAlignment(Qt::AlignCenter);
  QFont mono("Noto Mono");
  mono.setStyleHint(QFont::Monospace);
  mono.setBold(true);
  mono.setPixelSize(16);
  mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  shown->setFont(mono);
  column->addWidget(shown);
  QPushButton* copy = makePosButton(PosButtonKind::text, "คัดลอกรหัสลับ");
  copy->setObjectName("totp_enroll_copy");
  connect(copy, &QPushButton::clicked, this, [this] { copySecret(); });
  column->addWidget(copy, 0, Qt::AlignHCenter);
  totpTitledField(column, "รหัส 6 หลักจากแอป", code_, "totp_enroll_code");
  connect(code_, &QLineEdit::returnPressed, this, [this] { submit(); });
  focusWhenShown(code_);
  addErrorLine(column, error_, "totp_enroll_error");
  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("totp_enroll_cancel");
  // An empty std::string, not an empty any, so the answer has the same type as a confirmed code
  // and reads as a cancel.
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::string()); });
  actions->addWidget(cancel);
  QPushButton* confirm = makePosButton(PosButtonKind::filled, "เปิด 2FA");
  confirm->setObjectName("totp_enroll_confirm");
  connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm);
}

// isHidden reflects the line's own state, whereas isVisible would also be false while the dialog
// itself is not on screen.
QString TotpEnrollDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TotpEnrollDialog::copySecret() {
  std::string plain;
  // Drops the spaces that the grouped display adds, so "ABCD EFGH" is copied as "ABCDEFGH".
  for (char c : Totp::formatSecret(secret_)) {
    if (c != ' ') plain.push_back(c);
  }
  QApplication::clipboard()->setText(QString::fromStdString(plain));
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain("คัดลอกรหัสลับแล้ว"));
}

// Checks the code locally against the pending secret and the injected clock's current time. A code
// that makes verify throw is handled like a wrong one: the error appears and the dialog stays open
// for a newer code.
void TotpEnrollDialog::submit() {
  const std::string code = code_->text().trimmed().toStdString();
  bool verified = false;
  try {
    verified = Totp::verify(secret_, code, clock_.now());
  } catch (...) {
  }
  if (verified) {
    closeWith(code);
    return;
  }
  showTotpError(error_, "รหัสไม่ถูกต้องหรือหมดอายุ — ลองรหัสล่าสุดจากแอป", this);
}

TotpDisableDialog::TotpDisableDialog(Submit onSubmit, QWidget* parent)
    : AuthDialog(400, parent),
      submit_(std::move(onSubmit)),
      password_(makePasswordField()),
      code_(makeDigitsField(6, false)),
      error_(new PosWrappedLabel) {
  setObjectName("totp_disable_dialog");
  QVBoxLayout* column = dialogColumn(this, "ปิด 2FA");
  totpTitledField(column, "รหัสผ่านร้าน", password_, "totp_disable_password");
  totpTitledField(column, "รหัสจาก Authenticator", code_, "totp_disable_code");
  addErrorLine(column, error_, "totp_disable_error");
  QHBoxLayout* actions = addActionRow(column);
  cancel_ = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel_->setObjectName("totp_disable_cancel");
  // Closes with a bool like the success path does, so the card's any_cast<bool> finds a value and
  // shows no notice.
  connect(cancel_, &QPushButton::clicked, this, [this] { closeWith(false); });
  actions->addWidget(cancel_);
  confirm_ = makePosButton(PosButtonKind::filled, "ปิด 2FA");
  confirm_->setObjectName("totp_disable_confirm");
  connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm_);
}

QString TotpDisableDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TotpDisableDialog::setBusy(bool busy) {
  busy_ = busy;
  cancel_->setEnabled(!busy);
  confirm_->setEnabled(!busy);
  confirm_->setText(busy ? "กำลังบันทึก…" : "ปิด 2FA");
}

// Runs one submission at a time. The busy_ test covers calls that do not come through the disabled
// button, and after success the dialog closes without being unlocked again.
Future<void> TotpDisableDialog::submit() {
  if (busy_) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  // Both texts are read before the wait, and exactly as typed: no trimming, unlike the enrol
  // dialog's code.
  Future<ShopSecurityResult> running = submit_(password_->text().toStdString(), code_->text().toStdString());
  const ShopSecurityResult result = co_await running;
  // The dialog may have been destroyed during the wait; from here on members are used, so the weak
  // copy must lock first.
  if (!alive.lock()) co_return;
  if (result.ok()) {
    closeWith(true);
    co_return;
  }
  showTotpError(error_, QString::fromStdString(result.message), this);
  setBusy(false);
}

// The two flags choose the fields independently. Enabling with totpOn false shows password, PIN
// and new code; disabling with totpOn true shows password, PIN and current code; enabling with
// totpOn true shows all four. setBusy and submit therefore have to allow for a missing
// currentCode_ or newCode_.
CloudTotpDialog::CloudTotpDialog(bool enable, bool totpOn, std::string newSecret, const std::string& shopCode,
                                 Submit onSubmit, QWidget* parent)
    : AuthDialog(480, parent),
      submit_(std::move(onSubmit)),
      password_(makePasswordField()),
      pin_(makeDigitsField(12, true)),
      error_(new PosWrappedLabel) {
  setObjectName("cloud_totp_dialog");
  QVBoxLayout* column = dialogColumn(this, enable ? "เปิด 2FA สำหรับรหัสร้าน" : "ปิด 2FA สำหรับรหัสร้าน", 8);
  column->addWidget(dialogText("ระบบจะยืนยันข้อมูลกับเซิร์ฟเวอร์ก่อนเปลี่ยนการตั้งค่าบนเครื่อง"));
  totpTitledField(column, "รหัสผ่านร้านปัจจุบัน", password_, "cloud_security_password");
  totpTitledField(column, "PIN เจ้าของร้าน", pin_, "cloud_security_pin");
  if (totpOn)
    currentCode_ = totpTitledField(column, "OTP ปัจจุบัน", makeDigitsField(6, false), "cloud_security_current_otp");
  if (enable) {
    // The image is made at 220 and drawn at 180, with the shop code as the account name inside the
    // QR.
    column->addWidget(totpQrImage(totpQrPng(shopCode, newSecret, 220), 180, "cloud_security_qr"), 0, Qt::AlignHCenter);
    // Shown as received, without the grouping of the enrol dialog, and selectable because there is
    // no copy button here.
    auto* secret = new QLabel(QString::fromStdString(newSecret));
    secret->setObjectName("cloud_security_secret");
    secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    secret->setAlignment(Qt::AlignCenter);
    column->addWidget(secret);
    newCode_ = totpTitledField(column, "OTP จาก QR ใหม่นี้", makeDigitsField(6, false), "cloud_security_new_otp");
  }
  addErrorLine(column, error_, "cloud_security_error");
  QHBoxLayout* actions = addActionRow(column);
  cancel_ = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel_->setObjectName("cloud_security_cancel");
  connect(cancel_, &QPushButton::clicked, this, [this] { closeWith(false); });
  actions->addWidget(cancel_);
  save_ = makePosButton(PosButtonKind::filled, "ยืนยันและบันทึก");
  save_->setObjectName("cloud_security_save");
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(save_);
}

QString CloudTotpDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void CloudTotpDialog::setBusy(bool busy) {
  busy_ = busy;
  // The inputs are locked too, so what is on screen stays equal to what was sent while the server
  // answers. Fields this mode did not create are skipped.
  for (QLineEdit* field : {password_, pin_, currentCode_, newCode_}) {
    if (field) field->setEnabled(!busy);
  }
  cancel_->setEnabled(!busy);
  save_->setEnabled(!busy);
  save_->setText(busy ? "กำลังบันทึก…" : "ยืนยันและบันทึก");
}

Future<void> CloudTotpDialog::submit() {
  if (busy_) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  // Clears the message of the previous try before the wait, so an old error does not stand beside
  // the busy button.
  showTotpError(error_, {}, this);
  // A missing field becomes an empty string, so the callback gets its four values in a fixed
  // order; when disabling, for example, newCode is empty.
  const auto text = [](QLineEdit* field) { return field ? field->text().toStdString() : std::string(); };
  Future<ShopSecurityResult> running = submit_(text(password_), text(pin_), text(currentCode_), text(newCode_));
  const ShopSecurityResult result = co_await running;
  if (!alive.lock()) co_return;
  if (result.ok()) {
    closeWith(true);
    co_return;
  }
  showTotpError(error_, QString::fromStdString(result.message), this);
  // Reached only after a refusal: the typed values are still in the fields, so the owner can
  // correct one and submit again.
  setBusy(false);
}

}  // namespace tamberlo
