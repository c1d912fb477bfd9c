#include "features/admin/settings/security/change_password_card.hpp"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/admin/parts/setting_access_rules.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/dialogs/shop_password_factor_dialog.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPasswordMismatch = "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน";
constexpr const char* kPasswordChanged = "เปลี่ยนรหัสผ่านร้านแล้ว";
constexpr const char* kPasswordMayHaveChanged = "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านใหม่และ OTP ปัจจุบันก่อนลองอีกครั้ง";
constexpr const char* kPasswordChangeFailed = "เปลี่ยนรหัสผ่านไม่สำเร็จ ตรวจรหัสเดิม PIN และ OTP แล้วลองใหม่";

QLineEdit* changePasswordLine(const char* key, const QString& placeholder) {
  QLineEdit* field = makePasswordField();
  field->setObjectName(key);
  field->setPlaceholderText(placeholder);
  return field;
}

}  // namespace

ChangePasswordCard::ChangePasswordCard(ShopSecurityServices services, QWidget* parent)
    : SettingsSectionCard("เปลี่ยนรหัสผ่านร้าน", "รหัสที่ใช้ล็อกอินด้วยเบอร์โทร (ไม่ใช่ PIN พนักงาน)", MaterialIcon("lock"),
                          new QWidget, parent),
      s_(services),
      current_(changePasswordLine("change_password_current", "รหัสผ่านปัจจุบัน")),
      next_(changePasswordLine("change_password_new", "รหัสผ่านใหม่")),
      confirm_(changePasswordLine("change_password_confirm", "ยืนยันรหัสผ่านใหม่")),
      nextHelp_(posWrappedLabel("", 12, pos_colors::kSlate)),
      ordinaryLogin_(new QCheckBox("เปิดใช้รหัสร้าน + รหัสผ่านโดยไม่ถาม PIN ซ้ำ")),
      save_(makePosButton(PosButtonKind::filled, "บันทึกรหัสผ่านใหม่")) {
  auto* column = new QVBoxLayout(child());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QAction* eye = current_->addAction(passwordEyeIcon(true), QLineEdit::TrailingPosition);
  eye->setObjectName("change_password_eye");
  connect(eye, &QAction::triggered, this, [this, eye] {
    obscured_ = !obscured_;
    for (QLineEdit* field : {current_, next_, confirm_}) {
      field->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
    }
    eye->setIcon(passwordEyeIcon(obscured_));
  });
  column->addWidget(current_);
  column->addWidget(next_);
  nextHelp_->setObjectName("change_password_new_help");
  column->addWidget(nextHelp_);
  column->addWidget(confirm_);
  connect(confirm_, &QLineEdit::returnPressed, this, [this] {
    if (!busy_) submit();
  });
  ordinaryLogin_->setObjectName("security_ordinary_login");
  column->addWidget(ordinaryLogin_);
  QLabel* ordinaryHelp =
      posWrappedLabel("เลือกเพื่อเปิดพร้อมรหัสใหม่ ไม่เลือกจะคงรูปแบบเดิม และยังคง 2FA ที่เปิดไว้", 12, pos_colors::kSlate);
  ordinaryHelp->setObjectName("security_ordinary_login_help");
  column->addWidget(ordinaryHelp);
  save_->setObjectName("change_password_save");
  save_->setMinimumHeight(44);
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(save_);
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  refresh();
}

bool ChangePasswordCard::cloudRegime() const {
  const auto& session = s_.hub.sessionProvider.value();
  if (!session) return false;
  const auto account = s_.accounts.byStoreId(session->storeId);
  return account && account->cloudPasswordEnabled;
}

void ChangePasswordCard::refresh() {
  const bool cloud = cloudRegime();
  nextHelp_->setText(cloud ? "อย่างน้อย 8 ตัว ไม่ตัดช่องว่าง" : "อย่างน้อย 4 ตัว");
  ordinaryLogin_->setVisible(cloud);
  findChild<QLabel*>("security_ordinary_login_help")->setVisible(cloud);
}

void ChangePasswordCard::setBusy(bool busy) {
  busy_ = busy;
  save_->setEnabled(!busy);
  save_->setText(busy ? "กำลังบันทึก…" : "บันทึกรหัสผ่านใหม่");
  ordinaryLogin_->setEnabled(!busy);
}

void ChangePasswordCard::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

Future<void> ChangePasswordCard::submit() {
  const std::optional<StoreSession> session = s_.hub.sessionProvider.value();
  if (busy_ || !session || !allowShopOwnerSetting(s_.hub, this, session)) co_return;
  std::weak_ptr<bool> alive = alive_;
  const std::string storeId = session->storeId;
  const bool cloud = cloudRegime();
  // The cloud takes the password exactly as typed; this device trims it.
  const QString typedNew = cloud ? next_->text() : next_->text().trimmed();
  const QString typedConfirm = cloud ? confirm_->text() : confirm_->text().trimmed();
  const std::string currentPassword = current_->text().toStdString();
  if (typedNew != typedConfirm) {
    notice(kPasswordMismatch);
    co_return;
  }
  const std::string newPassword = typedNew.toStdString();
  const bool ordinary = ordinaryLogin_->isChecked();
  const auto ownerTest = ownerTestFor(s_.hub, this, *session);
  setBusy(true);
  try {
    const std::optional<ShopAuthAccount> account = s_.accounts.byStoreId(storeId);
    if (!account || !account->cloudPasswordEnabled) {
      Future<void> legacy = requireLegacySecurity(s_, account, ownerTest);
      co_await legacy;
      Future<void> changing = s_.accounts.changePassword(ownerTest, currentPassword, newPassword, storeId);
      co_await changing;
    } else {
      Future<std::optional<ShopPasswordFactors>> asking = showShopPasswordFactorDialog(this);
      const std::optional<ShopPasswordFactors> factors = co_await asking;
      if (!alive.lock()) co_return;
      if (!factors || !ownerTest()) {
        setBusy(false);
        co_return;
      }
      ShopPasswordSecurityChanges changes{.newPassword = newPassword};
      if (ordinary) changes.loginMode = ShopPasswordLoginMode::password;
      Future<ShopPasswordSession> updating = s_.passwords.updateSecurity(ownerTest, currentPassword, factors->ownerPin,
                                                                         storeId, factors->totpCode, changes);
      const ShopPasswordSession answer = co_await updating;
      if (!alive.lock()) co_return;
      Future<void> mirroring =
          saveCloudSecurity(s_, *session, *account, answer, ownerTest, {.newPassword = newPassword});
      co_await mirroring;
    }
    if (!alive.lock()) co_return;
    if (ownerTest()) {
      for (QLineEdit* field : {current_, next_, confirm_}) field->clear();
      notice(kPasswordChanged);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (alive.lock() && ownerTest()) {
      notice(shopPasswordCode(error) == ShopPasswordAuthException::kSecurityUpdateMayHaveCompleted
                 ? QString(kPasswordMayHaveChanged)
                 : securityFailureText(error, kPasswordChangeFailed));
    }
  }
  if (alive.lock()) setBusy(false);
}

}  // namespace tamberlo
