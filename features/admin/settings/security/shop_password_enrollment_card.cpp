/*
 * Moves a shop from the password hash kept on this device to the cloud shop password. The card
 * redraws itself from the session, the owner flag and the account store, and opens a dialog that
 * works on copies of the session and account. The dialog's submit() checks password, PIN and OTP
 * locally, then runs the Google or Apple sign-in, the cloud enrolment and the local record of it,
 * in that order. Ownership is tested again after the sign-in and after the enrolment, and a shared
 * alive flag tells the coroutine whether the dialog still exists.
 */
#include "features/admin/settings/security/shop_password_enrollment_card.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/auth/totp.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Shown for every refusal of localChecksPass(), so it does not tell which factor was wrong.
constexpr const char* kEnrollmentFactorsWrong = "ตรวจรหัสผ่าน PIN เจ้าของร้าน และ OTP เดิมให้ถูกต้อง";
constexpr const char* kEnrollmentFailed = "เปิดใช้ไม่สำเร็จ ตรวจบัญชี Google / Apple ของเจ้าของร้านและการเชื่อมต่อ แล้วลองใหม่";
constexpr const char* kEnrollmentSubtitle = "เปิดใช้ครั้งเดียวจากเครื่องเดิมของเจ้าของร้าน";

}  // namespace

ShopPasswordEnrollmentCard::ShopPasswordEnrollmentCard(ShopSecurityServices services, QWidget* parent)
    : QWidget(parent), s_(services) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // rebuild() reads all three sources afresh, so the order in which they notify does not matter.
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, s_.isShopOwner.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, s_.accounts.listen([this] { rebuild(); }));
  rebuild();
}

void ShopPasswordEnrollmentCard::rebuild() {
  // A notification may arrive while the old card is still handling an event, so its deletion is
  // left to the event loop. Hiding it first keeps two cards from showing together until then.
  if (card_) {
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  const auto& session = s_.shared.sessionProvider.value();
  // Demo and partner shops get no enrolment, nor do staff who are not the owner. The whole widget
  // is then hidden and card_ stays null.
  if (!session || !s_.isShopOwner.value() || DemoShop::isDemo(session->storeId) || isPartnerShop(session->storeId)) {
    hide();
    return;
  }
  show();
  const auto account = s_.accounts.byStoreId(session->storeId);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QString subtitle = kEnrollmentSubtitle;
  // The cloud flag is tested before the hash, so an enrolled account that still has a local hash
  // is shown as done and is not offered enrolment again. With neither, there is no password to
  // confirm, and the text points to the reset on the sign-in page.
  if (account && account->cloudPasswordEnabled) {
    subtitle = "เปิดใช้แล้ว";
    column->addWidget(
        posWrappedLabel("ใช้รหัสร้านและรหัสผ่านบนเครื่องอื่นได้ หากต้องการไม่กรอก PIN ซ้ำ "
                        "ให้เลือกตอนเปลี่ยนรหัสผ่านร้าน โดย 2FA ที่เปิดไว้ยังคงเดิม",
                        14, pos_colors::kInk));
  } else if (account && !account->passwordHash.empty()) {
    column->addWidget(
        posWrappedLabel("ยืนยันรหัสผ่านและ PIN เดิม แล้วเลือก Google หรือ Apple ของเจ้าของร้าน "
                        "ระบบจะไม่เปลี่ยนรหัสผ่าน PIN หรือ 2FA",
                        14, pos_colors::kInk));
    QPushButton* enroll = makePosButton(PosButtonKind::filled, "ยืนยันและเปิดใช้รหัสร้าน");
    enroll->setObjectName("shop_password_enroll");
    enroll->setIcon(materialIcon("privacy_tip", Qt::white, 20));
    connect(enroll, &QPushButton::clicked, this, [this] { openDialog(); });
    column->addWidget(enroll);
  } else {
    column->addWidget(
        posWrappedLabel("หากไม่มีรหัสผ่านต้นฉบับ ให้เลือก “ลืมรหัสผ่านร้าน” ที่หน้าเข้าสู่ระบบ "
                        "เพื่อตั้งรหัสผ่านใหม่ด้วย Google และ PIN เจ้าของเดิม",
                        14, pos_colors::kInk));
  }
  card_ = new SettingsSectionCard("ใช้รหัสร้านบนเครื่องอื่น", subtitle, MaterialIcon("admin_panel_settings"), body);
  layout()->addWidget(card_);
}

// Reads the session and account again, since either may have changed after the card was drawn.
// Without an account or a navigator nothing opens and the future is already done. The dialog's
// answer is dropped, as the card redraws when the account store notifies it.
Future<void> ShopPasswordEnrollmentCard::openDialog() {
  const auto& session = s_.shared.sessionProvider.value();
  if (!session) return Future<void>::done();
  const auto account = s_.accounts.byStoreId(session->storeId);
  PosNavigator* navigator = PosNavigator::rootOf(this);
  if (!account || !navigator) return Future<void>::done();
  return navigator->push(new EnrollmentDialog(s_, *session, *account), RouteKind::dialog, false)
      ->result()
      .then([](const std::any&) {});
}

// The operation id is made here and not in submit(), so another press after a failure sends the
// same id. The OTP field is built only if the copied account has two-factor on; otherwise code_
// stays null.
EnrollmentDialog::EnrollmentDialog(ShopSecurityServices services, StoreSession session, ShopAuthAccount account,
                                   QWidget* parent)
    : AuthDialog(480, parent),
      s_(services),
      session_(std::move(session)),
      account_(std::move(account)),
      operationId_(newUuidV4()),
      form_(new QWidget),
      changed_(posWrappedLabel("", 14, pos_colors::kInk)),
      password_(makePasswordField()),
      pin_(makeDigitsField(12, true)),
      error_(new PosWrappedLabel),
      google_(makePosButton(PosButtonKind::filled, "ยืนยันด้วย Google และเปิดใช้")),
      apple_(makePosButton(PosButtonKind::outlined, "ยืนยันด้วย Apple และเปิดใช้")),
      close_(makePosButton(PosButtonKind::text, "ปิด")) {
  setObjectName("password_enroll_dialog");
  QVBoxLayout* column = dialogColumn(this, "เปิดใช้รหัสร้านบนเครื่องอื่น", 8);
  changed_->setText("สิทธิ์หรือร้านเปลี่ยนแล้ว กรุณาปิดหน้าต่างนี้");
  changed_->setObjectName("enrollment_owner_changed");
  column->addWidget(changed_);
  auto* fields = new QVBoxLayout(form_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(8);
  fields->addWidget(
      dialogText("ใช้ข้อมูลเดิมทั้งหมด จากนั้นยืนยัน Google หรือ Apple ที่เป็นเจ้าของร้าน "
                 "การตั้งค่าเดิมจะไม่ถูกรีเซ็ต"));
  fields->addWidget(fieldTitle("รหัสผ่านร้านเดิม"));
  password_->setObjectName("enrollment_password");
  fields->addWidget(password_);
  fields->addWidget(fieldTitle("PIN เจ้าของร้านเดิม"));
  pin_->setObjectName("enrollment_owner_pin");
  fields->addWidget(pin_);
  if (account_.totpEnabled) {
    fields->addWidget(fieldTitle("OTP 6 หลักเดิม"));
    code_ = makeDigitsField(6, false);
    code_->setObjectName("enrollment_otp");
    fields->addWidget(code_);
  }
  addErrorLine(fields, error_, "enrollment_error");
  google_->setObjectName("enrollment_google");
  apple_->setObjectName("enrollment_apple");
  connect(google_, &QPushButton::clicked, this, [this] { submit(true); });
  connect(apple_, &QPushButton::clicked, this, [this] { submit(false); });
  fields->addWidget(google_);
  fields->addWidget(apple_);
  column->addWidget(form_);
  close_->setObjectName("enrollment_close");
  connect(close_, &QPushButton::clicked, this, [this] {
    if (!busy_) closeWith(false);
  });
  addActionRow(column)->addWidget(close_);
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, s_.isShopOwner.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  bindToLifetime(this, s_.staff.listen([this] { refresh(); }));
  refresh();
}

// Adds isVisible() to the test in refresh(), so a hidden dialog can no longer authorize a step. A
// new account revision fails it too, even with the same owner signed in.
bool EnrollmentDialog::ownerTest() const {
  return isVisible() && s_.checks.isCurrentOwner(session_) && isSameAccountRecord(s_.accounts, account_);
}

// isHidden() looks at the label's own state, so the text is still returned while the form around
// it is hidden.
QString EnrollmentDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void EnrollmentDialog::refresh() {
  // Judged before the dialog is first shown as well.
  const bool owner = s_.checks.isCurrentOwner(session_) && isSameAccountRecord(s_.accounts, account_);
  form_->setVisible(owner);
  changed_->setVisible(!owner);
  recenter();
}

void EnrollmentDialog::setBusy(bool busy) {
  busy_ = busy;
  // code_ is null without two-factor, hence the null test. The close button is locked as well, so
  // it cannot end the dialog halfway through the cloud call.
  for (QWidget* w : std::initializer_list<QWidget*>{password_, pin_, code_, google_, apple_, close_}) {
    if (w) w->setEnabled(!busy);
  }
  google_->setText(busy ? "กำลังยืนยัน…" : "ยืนยันด้วย Google และเปิดใช้");
}

void EnrollmentDialog::setError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
  recenter();
}

// Tests the factors against this device's data before any sign-in or cloud call starts. The two
// output strings are written only on success and must not be relied on after false.
bool EnrollmentDialog::localChecksPass(std::string& ownerId, std::string& ownerName) const {
  if (account_.cloudPasswordEnabled || account_.passwordHash.empty()) return false;
  if (!ShopAuthStore::verifySecret(password_->text().toStdString(), account_.passwordHash)) return false;
  std::vector<ShopStaff> owners;
  for (const ShopStaff& row : s_.staff.activeForStore(account_.storeId)) {
    if (row.role == StaffRole::owner) owners.push_back(row);
  }
  // There must be exactly one active owner, and it must be the signed-in staff member. Two owner
  // rows fail even if one of them is this user, so there is no doubt whose PIN hash and id are
  // used.
  if (owners.size() != 1 || owners[0].id != session_.staffId) return false;
  if (!ShopAuthStore::verifySecret(pin_->text().toStdString(), owners[0].pinHash)) return false;
  if (account_.totpEnabled) {
    bool verified = false;
    // An exception from the OTP check counts as a wrong code. Two-factor without a stored secret
    // fails before verify() is reached.
    try {
      verified = !account_.totpSecret.empty() &&
                 Totp::verify(account_.totpSecret, code_->text().toStdString(), s_.clock.now());
    } catch (...) {
    }
    if (!verified) return false;
  }
  ownerId = owners[0].id;
  ownerName = owners[0].name;
  return true;
}

Future<void> EnrollmentDialog::submit(bool google) {
  if (busy_ || !ownerTest()) co_return;
  std::string ownerId;
  std::string ownerName;
  if (!localChecksPass(ownerId, ownerName)) {
    setError(kEnrollmentFactorsWrong);
    co_return;
  }
  // Everything used after a wait is copied first, because the dialog and its fields may be gone
  // when the coroutine resumes.
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  const ShopAuthAccount account = account_;
  const std::string operationId = operationId_;
  const std::string password = password_->text().toStdString();
  const std::string pin = pin_->text().toStdString();
  const std::string code = code_ ? code_->text().toStdString() : std::string();
  setBusy(true);
  setError({});
  bool failed = false;
  try {
    Future<std::optional<SocialAuthResult>> signingIn =
        google ? s.social.signInWithGoogle() : s.social.signInWithApple();
    const std::optional<SocialAuthResult> signedIn = co_await signingIn;
    if (!alive.lock()) co_return;
    // A missing sign-in result or lost ownership is not treated as an error: the code runs on to
    // the end and unlocks the form without a message.
    if (signedIn && ownerTest()) {
      const std::string uid = s.passwords.currentUid();
      // The empty uid is refused first, because a missing signedIn->uid also becomes an empty
      // string and the two would match.
      if (uid.empty() || uid != signedIn->uid.value_or("")) throw StateError(kEnrollmentFailed);
      // Used by both services and by the code below. alive comes first, so ownerTest() is not
      // called on a destroyed dialog; the uid test stops the work if another account signs in
      // midway.
      const auto authorize = [this, alive, &passwords = s.passwords, uid] {
        return alive.lock() && ownerTest() && passwords.currentUid() == uid;
      };
      // A shop without two-factor states this with disabledConfirmed instead of leaving the entry
      // out.
      const CloudMap totp = account.totpEnabled
                                ? CloudMap{{"enabled", true}, {"secret", account.totpSecret}, {"code", code}}
                                : CloudMap{{"enabled", false}, {"disabledConfirmed", true}};
      Future<ShopPasswordEnrollment> enrolling =
          s.passwords.enroll(authorize, operationId, pin, ownerId, ownerName, password, account.storeId, totp);
      const ShopPasswordEnrollment enrollment = co_await enrolling;
      if (!alive.lock()) co_return;
      if (authorize()) {
        Future<ShopAuthAccount> remembering = s.accounts.rememberPasswordEnrollment(authorize, account, enrollment);
        co_await remembering;
        if (!alive.lock()) co_return;
        // ownerTest() is not asked again here, since recording the enrolment may replace the
        // account record it compares with.
        closeWith(true);
        co_return;
      }
    }
  } catch (...) {
    // The exception may arrive after the dialog is destroyed, so only a local flag is set; members
    // wait for the alive test below.
    failed = true;
  }
  if (!alive.lock()) co_return;
  if (failed) setError(kEnrollmentFailed);
  setBusy(false);
}

}  // namespace tamberlo
