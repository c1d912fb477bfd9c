#include "features/admin/settings/security/totp_2fa_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell_errors.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/settings/security/totp_dialogs.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/auth/totp.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kTotpQrSide = 280;

// Whether the shop's account has two-factor sign-in on, by its regime.
bool accountTotpOn(const std::optional<ShopAuthAccount>& account) {
  if (!account) return false;
  return account->cloudPasswordEnabled ? account->cloudPasswordTotpEnabled : account->totpEnabled;
}

// What the cloud dialog's submit works with, fixed when it opened.
struct CloudTotpChange {
  ShopSecurityServices s;
  StoreSession session;
  ShopAuthAccount account;
  bool enable;
  std::string secret;
  std::function<bool()> ownerTest;
};

struct CloudTotpInput {
  std::string password;
  std::string ownerPin;
  std::string currentCode;
  std::string newCode;
};

// Free coroutines own their arguments: a dialog closed meanwhile takes its
// submit function, and what a lambda captured, with it.
Future<void> disableLocalTotp(ShopSecurityServices s, std::optional<ShopAuthAccount> account,
                              std::function<bool()> test, std::string storeId, std::string password, std::string code) {
  if (!test()) throw StateError(ShopAuthStore::kOwnerOnly);
  Future<void> legacy = requireLegacySecurity(s, account, test);
  co_await legacy;
  Future<void> disabling = s.accounts.disableTotp(test, code, password, storeId);
  co_await disabling;
}

Future<void> submitCloudTotp(CloudTotpChange c, CloudTotpInput input) {
  using Error = ShopPasswordAuthException;
  if (!c.ownerTest()) throw Error(Error::kActorChanged);
  CloudMap newTotp = c.enable ? CloudMap{{"enabled", true}, {"secret", c.secret}, {"code", input.newCode}}
                              : CloudMap{{"enabled", false}, {"disabledConfirmed", true}};
  const bool totpOn = c.account.cloudPasswordTotpEnabled;
  Future<ShopPasswordSession> updating =
      c.s.passwords.updateSecurity(c.ownerTest, input.password, input.ownerPin, c.session.storeId,
                                   totpOn ? std::optional(input.currentCode) : std::nullopt, {.newTotp = newTotp});
  const ShopPasswordSession answer = co_await updating;
  if (!c.ownerTest()) throw Error(Error::kActorChanged);
  Future<void> mirroring = saveCloudSecurity(c.s, c.session, c.account, answer, c.ownerTest,
                                             {.newTotpEnabled = c.enable, .newTotpSecret = c.secret});
  co_await mirroring;
}

}  // namespace

Totp2faCard::Totp2faCard(ShopSecurityServices services, QWidget* parent)
    : SettingsSectionCard("ยืนยันตัวตน 2 ชั้น (2FA)", "", MaterialIcon("lock"), new QWidget, parent),
      s_(services),
      statusBox_(new QWidget),
      statusIcon_(new MaterialIconView(MaterialIcon("shield"), Qt::black, 20)),
      status_(new QLabel),
      enable_(makePosButton(PosButtonKind::filled, "สแกน QR เพื่อเปิด 2FA")),
      disable_(makePosButton(PosButtonKind::outlined, "ปิด 2FA")) {
  auto* column = new QVBoxLayout(child());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  status_->setObjectName("totp_status");
  auto* statusRow = new QHBoxLayout(statusBox_);
  statusRow->setContentsMargins(12, 10, 12, 10);
  statusRow->setSpacing(8);
  statusRow->addWidget(statusIcon_);
  statusRow->addWidget(status_, 1);
  column->addWidget(statusBox_);
  enable_->setObjectName("totp_enable");
  disable_->setObjectName("totp_disable");
  setPosButtonDanger(disable_);
  connect(enable_, &QPushButton::clicked, this, [this] { enroll(); });
  connect(disable_, &QPushButton::clicked, this, [this] { disable(); });
  column->addWidget(enable_);
  column->addWidget(disable_);
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  bindToLifetime(this, s_.hub.sessionProvider.listen([this](const auto&) { refresh(); }));
  refresh();
}

bool Totp2faCard::twoFactorOn() const {
  const auto& session = s_.hub.sessionProvider.value();
  return session && accountTotpOn(s_.accounts.byStoreId(session->storeId));
}

void Totp2faCard::refresh() {
  const bool on = twoFactorOn();
  subtitleLabel()->setText(on ? "เปิดอยู่ — ล็อกอินด้วยเบอร์/Google/Apple ต้องกรอกรหัสจากแอป"
                              : "ใช้ Google Authenticator / Microsoft Authenticator");
  const QRgb ink = on ? pos_colors::kSuccess : pos_colors::kWarning;
  status_->setText(on ? "สถานะ: เปิดใช้งานแล้ว" : "สถานะ: ยังไม่เปิด");
  setPosBoxLook(statusBox_, posPanelLook(on ? pos_colors::kSuccessPale : pos_colors::kWarningPale, 12));
  setPosTextColor(status_, ink);
  statusIcon_->setIcon(on ? MaterialIcon("verified_user") : MaterialIcon("shield"));
  statusIcon_->setColor(pos_colors::color(ink));
  enable_->setVisible(!on);
  disable_->setVisible(on);
}

void Totp2faCard::setBusy(bool busy) {
  busy_ = busy;
  enable_->setEnabled(!busy);
  disable_->setEnabled(!busy);
  enable_->setText(busy ? "กำลังเตรียม…" : "สแกน QR เพื่อเปิด 2FA");
}

void Totp2faCard::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

Future<void> Totp2faCard::enroll() {
  const std::optional<StoreSession> session = s_.hub.sessionProvider.value();
  if (busy_ || !session || !allowShopOwnerSetting(s_.hub, this, session)) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  const std::optional<ShopAuthAccount> account = s_.accounts.byStoreId(session->storeId);
  if (account && account->cloudPasswordEnabled) {
    Future<void> changing = changeCloudTotp(*session, *account, true);
    try {
      co_await changing;
    } catch (...) {
    }
  } else {
    Future<void> enrolling = enrollLocally(*session, account);
    co_await enrolling;
  }
  if (alive.lock()) setBusy(false);
}

Future<void> Totp2faCard::enrollLocally(StoreSession session, std::optional<ShopAuthAccount> account) {
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  const auto ownerTest = ownerTestFor(s.hub, this, session);
  const std::string storeId = session.storeId;
  std::exception_ptr failure;
  try {
    Future<void> legacy = requireLegacySecurity(s, account, ownerTest);
    co_await legacy;
    Future<std::string> beginning = s.accounts.beginTotpEnroll(ownerTest, storeId);
    const std::string secret = co_await beginning;
    if (!alive.lock() || !allowShopOwnerSetting(s.hub, this, session)) co_return;
    const std::string accountName = account && !account->phone.empty() ? account->phone : storeId;
    auto* dialog = new TotpEnrollDialog(secret, totpQrPng(accountName, secret, kTotpQrSide), s.clock);
    Future<std::any> answering = showSecurityDialog(s, this, dialog, ownerTestFor(s.hub, dialog, session), false);
    const std::any answer = co_await answering;
    if (!alive.lock() || !allowShopOwnerSetting(s.hub, this, session)) co_return;
    const std::string* code = std::any_cast<std::string>(&answer);
    Future<void> legacyAgain = requireLegacySecurity(s, account, ownerTest);
    co_await legacyAgain;
    if (code && !code->empty()) {
      Future<void> confirming = s.accounts.confirmTotpEnroll(ownerTest, *code, storeId);
      co_await confirming;
      if (alive.lock()) notice("เปิด 2FA แล้ว — ล็อกอินครั้งถัดไปต้องกรอกรหัส");
    } else {
      Future<void> cancelling = s.accounts.cancelTotpEnroll(ownerTest, storeId);
      co_await cancelling;
      if (alive.lock()) notice("ยกเลิกการตั้ง 2FA");
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // No pending secret is left behind by a failed enrolment.
  try {
    Future<void> legacy = requireLegacySecurity(s, account, ownerTest);
    co_await legacy;
    Future<void> cancelling = s.accounts.cancelTotpEnroll(ownerTest, storeId);
    co_await cancelling;
  } catch (...) {
  }
  if (alive.lock() && stillShown(this)) notice(securityFailureText(failure, "ตั้ง 2FA ไม่สำเร็จ"));
}

Future<void> Totp2faCard::disable() {
  const std::optional<StoreSession> session = s_.hub.sessionProvider.value();
  if (!session || !allowShopOwnerSetting(s_.hub, this, session)) co_return;
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  const std::optional<ShopAuthAccount> account = s.accounts.byStoreId(session->storeId);
  if (account && account->cloudPasswordEnabled) {
    if (busy_) co_return;
    setBusy(true);
    Future<void> changing = changeCloudTotp(*session, *account, false);
    try {
      co_await changing;
    } catch (...) {
    }
    if (alive.lock()) setBusy(false);
    co_return;
  }
  const auto ownerTest = ownerTestFor(s.hub, this, *session);
  try {
    Future<void> legacy = requireLegacySecurity(s, account, ownerTest);
    co_await legacy;
  } catch (...) {
    if (alive.lock() && stillShown(this)) {
      notice(securityFailureText(std::current_exception(), "ตรวจสถานะรหัสร้านไม่ได้ กรุณาลองใหม่"));
    }
    co_return;
  }
  if (!alive.lock()) co_return;
  auto dialogTest = std::make_shared<std::function<bool()>>();
  auto* dialog = new TotpDisableDialog(
      [s, account, dialogTest, storeId = session->storeId](std::string password, std::string code) {
        return disableLocalTotp(s, account, *dialogTest, storeId, std::move(password), std::move(code));
      });
  const auto cardTest = ownerTestFor(s.hub, this, *session);
  const auto inDialog = ownerTestFor(s.hub, dialog, *session);
  *dialogTest = [cardTest, inDialog] { return cardTest() && inDialog(); };
  Future<std::any> answering = showSecurityDialog(s, this, dialog, *dialogTest, true);
  const std::any answer = co_await answering;
  const bool* done = std::any_cast<bool>(&answer);
  if (done && *done && alive.lock() && stillShown(this)) notice("ปิด 2FA แล้ว");
}

Future<void> Totp2faCard::changeCloudTotp(StoreSession session, ShopAuthAccount account, bool enable) {
  ShopSecurityServices s = s_;
  const std::string secret = enable ? Totp::generateSecret() : std::string();
  auto dialogTest = std::make_shared<std::function<bool()>>();
  auto* dialog = new CloudTotpDialog(
      enable, account.cloudPasswordTotpEnabled, secret, session.storeId,
      [s, session, account, enable, secret, dialogTest](std::string password, std::string ownerPin,
                                                        std::string currentCode, std::string newCode) {
        return submitCloudTotp({.s = s,
                                .session = session,
                                .account = account,
                                .enable = enable,
                                .secret = secret,
                                .ownerTest = *dialogTest},
                               {std::move(password), std::move(ownerPin), std::move(currentCode), std::move(newCode)});
      });
  const auto cardTest = ownerTestFor(s.hub, this, session);
  const auto inDialog = ownerTestFor(s.hub, dialog, session);
  *dialogTest = [cardTest, inDialog] { return cardTest() && inDialog(); };
  Future<std::any> answering = showSecurityDialog(s, this, dialog, *dialogTest, false);
  co_await answering;
}

}  // namespace tamberlo
