/*
 * Lets the owner change the shop's login password. The card collects the three passwords and an
 * optional login choice, and hands them to the password change service, which may call back for
 * extra factors through a dialog. refresh() adapts the help text and the login choice to the kind
 * of account, while busy_ keeps a second submission out until the first has finished. After the
 * wait, submit() checks that the card still exists and that the owner test still holds before it
 * shows the outcome.
 */
#include "features/admin/settings/security/change_password_card.hpp"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
  // child() is the empty widget handed to the base class above; the card's contents are laid out
  // inside it.
  auto* column = new QVBoxLayout(child());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QAction* eye = current_->addAction(passwordEyeIcon(true), QLineEdit::TrailingPosition);
  eye->setObjectName("change_password_eye");
  // One flag drives all three fields, so they are always hidden or readable together, and the icon
  // follows the same flag.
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
  // Disabling the save button does not stop the Enter key in this field, so a running change has
  // to be tested for here.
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
  // The account can change while the card is open, so the texts follow it. The direct call below
  // sets the first state and must come after the help label has its object name, because refresh()
  // finds the label by it.
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  refresh();
}

// False when nobody is signed in or no account is known for the store; the card then shows the
// shorter minimum length and hides the login choice.
bool ChangePasswordCard::cloudRegime() const {
  const auto& session = s_.shared.sessionProvider.value();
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

// The password fields stay editable while busy. The running change is unaffected, as submit() has
// already copied their texts.
void ChangePasswordCard::setBusy(bool busy) {
  busy_ = busy;
  save_->setEnabled(!busy);
  save_->setText(busy ? "กำลังบันทึก…" : "บันทึกรหัสผ่านใหม่");
  ordinaryLogin_->setEnabled(!busy);
}

// Without a messenger around the card the text is dropped silently.
void ChangePasswordCard::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// busy_ is tested before the owner check, so a repeated call ends without running that check
// again. The session is copied, which ties the whole change to the session it began with even if
// another one replaces it during the wait.
Future<void> ChangePasswordCard::submit() {
  const std::optional<StoreSession> session = s_.shared.sessionProvider.value();
  if (busy_ || !session || !s_.checks.allowOwner(this, session)) co_return;
  // A weak pointer watches the card without prolonging alive_: once the card and its flag are
  // gone, lock() gives null.
  std::weak_ptr<bool> alive = alive_;
  const auto ownerTest = ownerTestFor(s_.checks, this, *session);
  setBusy(true);
  Future<ShopSecurityResult> changing =
      s_.passwordChange.change({.session = *session,
                                .currentPassword = current_->text().toStdString(),
                                .newPassword = next_->text().toStdString(),
                                .confirmation = confirm_->text().toStdString(),
                                .ordinaryLogin = ordinaryLogin_->isChecked(),
                                .ownerTest = ownerTest,
                                .askFactors = [this, alive] {
                                  // The service may ask for factors after the card has closed.
                                  // Answering with no factors then avoids opening a dialog on a
                                  // destroyed parent.
                                  if (!alive.lock()) {
                                    return Future<std::optional<ShopPasswordFactors>>::value(std::nullopt);
                                  }
                                  return showShopPasswordFactorDialog(this);
                                }});
  const ShopSecurityResult result = co_await changing;
  if (!alive.lock()) co_return;
  // The owner test is run again after the wait; if it no longer holds, the outcome is not shown
  // and the fields are left as they are. On success all three are cleared, while a failure keeps
  // the typed text for another try.
  if (ownerTest()) {
    if (result.ok()) {
      for (QLineEdit* field : {current_, next_, confirm_}) field->clear();
    }
    if (!result.message.empty()) notice(QString::fromStdString(result.message));
  }
  // Reached whatever the result or the owner test says, so the card can be used again.
  setBusy(false);
}

}  // namespace tamberlo
