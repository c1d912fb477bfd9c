/*
 * Shows whether two-factor sign-in is on for the signed-in shop and runs the flows that switch it.
 * Account and session changes both lead to refresh, which derives the look from twoFactorOn, so
 * the flows do not set the status themselves. Enabling goes through enroll, which lends its
 * dialogs to the service as callbacks; disabling picks the cloud or the local dialog from the
 * account. A flow that needs the card after a wait first tests a weak copy of alive_, because the
 * card may have been destroyed meanwhile.
 */
#include "features/admin/settings/security/totp_2fa_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/admin/settings/security/totp_dialogs.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// Side of the generated QR image; the enrol dialog scales it from 280 down to 220 for display.
constexpr int kTotpQrSide = 280;

// Whether the shop's account has two-factor sign-in on, by its regime.
bool accountTotpOn(const std::optional<ShopAuthAccount>& account) {
  if (!account) return false;
  // The two flags are not combined: with cloudPasswordEnabled true, cloudPasswordTotpEnabled false
  // and totpEnabled true, the answer is off.
  return account->cloudPasswordEnabled ? account->cloudPasswordTotpEnabled : account->totpEnabled;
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
  // twoFactorOn depends on both the account record and the session, so a change in either redraws
  // the card. The direct refresh below fills the subtitle and status, which start empty.
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { refresh(); }));
  refresh();
}

// Without a session, or when no account is found for its store, the answer is off, and the card
// then offers to enable.
bool Totp2faCard::twoFactorOn() const {
  const auto& session = s_.shared.sessionProvider.value();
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

// Locks both buttons because enroll and the cloud branch of disable share busy_. A second flow
// could otherwise start while the first still waits on its dialog.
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
  const std::optional<StoreSession> session = s_.shared.sessionProvider.value();
  // The session was copied, so a sign-in change during the flow does not swap the shop being
  // worked on. The empty test must pass before the *session uses below.
  if (busy_ || !session || !s_.checks.allowOwner(this, session)) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  Future<ShopSecurityResult> enrolling =
      s_.totp.enroll({.storeId = session->storeId,
                      .ownerTest = ownerTestFor(s_.checks, this, *session),
                      .askCode =
                          [this, alive, session = *session](std::string accountName, std::string secret) {
                            // The callback holds a raw this, so it may call a member only once the
                            // weak copy locks. None means the card is gone, which differs from the
                            // empty string of a cancel.
                            if (!alive.lock()) return Future<std::optional<std::string>>::value(std::nullopt);
                            return askEnrolCode(session, std::move(accountName), std::move(secret));
                          },
                      .changeInCloud =
                          [this, alive, session = *session](ShopAuthAccount account, std::string secret) {
                            if (!alive.lock()) return Future<void>::done();
                            return changeCloudTotp(session, std::move(account), true, std::move(secret));
                          }});
  const ShopSecurityResult result = co_await enrolling;
  if (!alive.lock()) co_return;
  const bool failed = result.outcome == ShopSecurityResult::Outcome::failed;
  // A failure is told only while the card is still shown; another outcome that carries a message
  // is told as long as the card exists.
  if (!result.message.empty() && (!failed || stillShown(this))) notice(QString::fromStdString(result.message));
  setBusy(false);
}

Future<std::optional<std::string>> Totp2faCard::askEnrolCode(StoreSession session, std::string accountName,
                                                             std::string secret) {
  std::weak_ptr<bool> alive = alive_;
  // Kept in the coroutine frame, since s_ is destroyed with the card if that happens while the
  // dialog is open.
  ShopSecurityServices s = s_;
  if (!s.checks.allowOwner(this, session)) co_return std::nullopt;
  auto* dialog = new TotpEnrollDialog(secret, totpQrPng(accountName, secret, kTotpQrSide), s.clock);
  Future<std::any> answering = showSecurityDialog(s, this, dialog, ownerTestFor(s.checks, dialog, session), false);
  const std::any answer = co_await answering;
  // The order matters: allowOwner receives this, so alive has to be tested first. The owner is
  // checked again because the session may have changed while the dialog was open.
  if (!alive.lock() || !s.checks.allowOwner(this, session)) co_return std::nullopt;
  // The pointer form of any_cast gives null instead of throwing when the answer holds no string,
  // so a dialog that ends without one counts as a cancel.
  const std::string* code = std::any_cast<std::string>(&answer);
  co_return code ? *code : std::string();
}

Future<void> Totp2faCard::disable() {
  const std::optional<StoreSession> session = s_.shared.sessionProvider.value();
  if (!session || !s_.checks.allowOwner(this, session)) co_return;
  const std::optional<ShopAuthAccount> account = s_.accounts.byStoreId(session->storeId);
  // The same flag that accountTotpOn reads picks the path. A missing account takes the local one,
  // where checkLocalDisable receives the empty optional.
  if (account && account->cloudPasswordEnabled) {
    if (busy_) co_return;
    std::weak_ptr<bool> alive = alive_;
    setBusy(true);
    Future<void> changing = changeCloudTotp(*session, *account, false, std::string());
    // An exception is swallowed here so that setBusy(false) is still reached; otherwise both
    // buttons would stay disabled.
    try {
      co_await changing;
    } catch (...) {
    }
    if (alive.lock()) setBusy(false);
    co_return;
  }
  Future<void> disabling = disableLocally(*session, account);
  co_await disabling;
}

Future<void> Totp2faCard::disableLocally(StoreSession session, std::optional<ShopAuthAccount> account) {
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  // Runs before the dialog is built, so a refusal shows its message without asking for a password
  // first.
  Future<ShopSecurityResult> checking = s.totp.checkLocalDisable(account, ownerTestFor(s.checks, this, session));
  const ShopSecurityResult checked = co_await checking;
  if (!alive.lock()) co_return;
  if (!checked.ok()) {
    if (stillShown(this)) notice(QString::fromStdString(checked.message));
    co_return;
  }
  // The submit callback needs a test that involves the dialog, yet the dialog's constructor needs
  // the callback. The shared holder breaks the circle: it is captured empty, then filled below
  // before the dialog is shown, and read only at submit time.
  auto dialogTest = std::make_shared<std::function<bool()>>();
  auto* dialog = new TotpDisableDialog(
      [totp = s.totp, account, dialogTest, storeId = session.storeId](std::string password, std::string code) {
        return totp.disableLocally({.storeId = storeId,
                                    .account = account,
                                    .ownerTest = *dialogTest,
                                    .password = std::move(password),
                                    .code = std::move(code)});
      });
  const auto cardTest = ownerTestFor(s.checks, this, session);
  const auto inDialog = ownerTestFor(s.checks, dialog, session);
  *dialogTest = [cardTest, inDialog] { return cardTest() && inDialog(); };
  Future<std::any> answering = showSecurityDialog(s, this, dialog, *dialogTest, true);
  const std::any answer = co_await answering;
  const bool* done = std::any_cast<bool>(&answer);
  // Cancel answers false and any other type of answer gives null, so the notice appears only after
  // a confirmed change.
  if (done && *done && alive.lock() && stillShown(this)) notice("ปิด 2FA แล้ว");
}

Future<void> Totp2faCard::changeCloudTotp(StoreSession session, ShopAuthAccount account, bool enable,
                                          std::string secret) {
  ShopSecurityServices s = s_;
  auto dialogTest = std::make_shared<std::function<bool()>>();
  // The secret goes both to the dialog, which draws it as a QR, and to the callback, so the server
  // is sent the one the owner scanned. The dialog asks for a current code only if
  // cloudPasswordTotpEnabled is set.
  auto* dialog = new CloudTotpDialog(
      enable, account.cloudPasswordTotpEnabled, secret, session.storeId,
      [totp = s.totp, session, account, enable, secret, dialogTest](std::string password, std::string ownerPin,
                                                                    std::string currentCode, std::string newCode) {
        return totp.changeInCloud({.session = session,
                                   .account = account,
                                   .enable = enable,
                                   .secret = secret,
                                   .ownerTest = *dialogTest,
                                   .password = std::move(password),
                                   .ownerPin = std::move(ownerPin),
                                   .currentCode = std::move(currentCode),
                                   .newCode = std::move(newCode)});
      });
  const auto cardTest = ownerTestFor(s.checks, this, session);
  const auto inDialog = ownerTestFor(s.checks, dialog, session);
  *dialogTest = [cardTest, inDialog] { return cardTest() && inDialog(); };
  Future<std::any> answering = showSecurityDialog(s, this, dialog, *dialogTest, false);
  // The answer is dropped, so callers cannot tell a confirmed change from a cancel; the dialog
  // itself shows the error messages.
  co_await answering;
}

}  // namespace tamberlo
