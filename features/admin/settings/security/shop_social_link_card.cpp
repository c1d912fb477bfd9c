/*
 * Shows the Google and Apple addresses linked to the shop on this device and lets the owner link
 * or unlink them. The card is redrawn from the session, the owner flag, the account store and two
 * busy flags. link() signs in with the provider and hands the address to the account store;
 * unlink() opens a dialog whose submit() asks the store to remove the shortcut. Both coroutines
 * test an alive flag after their waits before they touch the widget, and check the owner again
 * before they report success or store an address.
 */
#include "features/admin/settings/security/shop_social_link_card.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/parts/settings_section_card.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr const char* kSocialCardTitle = "เข้าสู่ระบบด้วย Gmail / Apple";
constexpr const char* kUnlinkTitle = "ยกเลิกการเชื่อมเข้าร้านบนเครื่องนี้";

QString socialDemoPinText() {
  return "ร้านเดโม่ใช้รหัส " + QString::fromStdString(buildSettings().demoOwnerPin) +
         " คงที่ ไม่รองรับการเชื่อม Google / Apple การเปลี่ยนรหัสผ่าน หรือ 2FA";
}

QString trimmedAccountText(const std::string& text) { return QString::fromStdString(text).trimmed(); }

// A badge letter in place of the provider's logo.
QLabel* socialProviderBadge(const QString& letter) {
  QLabel* badge = posWrappedLabel(letter, 18, pos_colors::kInk, 800);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  setPosBoxLook(badge, posPanelLook(pos_colors::kPage, 18));
  return badge;
}

}  // namespace

// The unlinked flag wins over any stored address. Otherwise the provider's own address is used or,
// if that is blank after trimming, the account's general one, so an account with just email set
// shows the same address in both rows. An empty result makes the row read as not linked.
std::optional<std::string> shownSocialAddress(const std::optional<ShopAuthAccount>& account, bool google) {
  if (!account) return std::nullopt;
  if (google ? account->googleLoginUnlinked : account->appleLoginUnlinked) return std::nullopt;
  const QString linked = trimmedAccountText(google ? account->googleEmail : account->appleEmail);
  if (!linked.isEmpty()) return linked.toStdString();
  const QString email = trimmedAccountText(account->email);
  if (!email.isEmpty()) return email.toStdString();
  return std::nullopt;
}

ShopSocialLinkCard::ShopSocialLinkCard(ShopSecurityServices services, QWidget* parent) : QWidget(parent), s_(services) {
  setObjectName("shop_social_link_card");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, s_.isShopOwner.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, s_.accounts.listen([this] { rebuild(); }));
  rebuild();
}

void ShopSocialLinkCard::notice(const QString& text) const {
  // Without a messenger above this widget the text is dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Redraws at once, because the button labels and enabled states are set only while the rows are
// built.
void ShopSocialLinkCard::setBusy(bool google, bool apple) {
  googleBusy_ = google;
  appleBusy_ = apple;
  rebuild();
}

void ShopSocialLinkCard::rebuild() {
  // link() sets the busy flags during a click on a button inside this card. Deleting the card at
  // once would destroy the sender in the middle of its signal, so it is hidden now and deleted by
  // the event loop.
  if (card_) {
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  const auto& session = s_.shared.sessionProvider.value();
  // The owner flag alone decides whether the card is hidden. With the flag set but no session,
  // both rows are still drawn, without an account and so without an address.
  if (!s_.isShopOwner.value()) {
    hide();
    return;
  }
  show();
  if (session && DemoShop::isDemo(session->storeId)) {
    card_ = new SettingsSectionCard(kSocialCardTitle, "ปิดใช้งานสำหรับร้านเดโม่", MaterialIcon("lock"),
                                    posWrappedLabel(socialDemoPinText(), 14, pos_colors::kInk));
  } else {
    const auto account = session ? s_.accounts.byStoreId(session->storeId) : std::nullopt;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    addProviderRow(column, true, account);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    setPosTextColor(divider, pos_colors::kLine);
    column->addWidget(divider);
    addProviderRow(column, false, account);
    card_ = new SettingsSectionCard(kSocialCardTitle, "ทางลัดเข้าร้านบนเครื่องนี้", MaterialIcon("open_in_new"), body);
  }
  layout()->addWidget(card_);
}

void ShopSocialLinkCard::addProviderRow(QVBoxLayout* column, bool google,
                                        const std::optional<ShopAuthAccount>& account) {
  const std::optional<std::string> address = shownSocialAddress(account, google);
  const bool providerBusy = google ? googleBusy_ : appleBusy_;
  // The dots follow this provider's own flag, while the enabled state asks busy() in both rows.
  QPushButton* linkButton = makePosButton(PosButtonKind::outlined, providerBusy ? "…" : address ? "เปลี่ยน" : "เชื่อม");
  linkButton->setObjectName(google ? "social_link_google" : "social_link_apple");
  linkButton->setEnabled(!busy());
  connect(linkButton, &QPushButton::clicked, this, [this, google] { link(google); });
  QLabel* subtitle = PosRecordTile::subtitleText(address ? QString::fromStdString(*address) : "ยังไม่ได้เชื่อม");
  // QLabel would otherwise guess the format and could read an address as rich text.
  subtitle->setTextFormat(Qt::PlainText);
  subtitle->setObjectName(google ? "social_address_google" : "social_address_apple");
  column->addWidget(new PosRecordTile({.card = false,
                                       .leading = socialProviderBadge(google ? "G" : "A"),
                                       .title = PosRecordTile::titleText(google ? "Google / Gmail" : "Apple"),
                                       .subtitle = subtitle,
                                       .trailing = linkButton}));
  // Without an address there is no shortcut to remove, so the row ends with the link button.
  if (!address) return;
  QPushButton* unlinkButton = makePosButton(PosButtonKind::text, kUnlinkTitle);
  unlinkButton->setObjectName(google ? "social_unlink_google" : "social_unlink_apple");
  unlinkButton->setEnabled(!busy());
  connect(unlinkButton, &QPushButton::clicked, this, [this, google] { unlink(google); });
  column->addWidget(unlinkButton, 0, Qt::AlignLeft);
}

Future<void> ShopSocialLinkCard::link(bool google) {
  // A copy, not a reference: the provider may hold another session when the coroutine resumes, and
  // the later owner checks must compare with the one that started the link.
  const std::optional<StoreSession> session = s_.shared.sessionProvider.value();
  if (busy() || !session) co_return;
  if (DemoShop::isDemo(session->storeId)) {
    notice(socialDemoPinText());
    co_return;
  }
  if (!s_.checks.allowOwner(this, session)) co_return;
  // Taken before the first wait, so that the services stay reachable through s even if the card is
  // destroyed meanwhile.
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  const std::string storeId = session->storeId;
  const QString provider = google ? "Google" : "Apple";
  setBusy(google, !google);
  // Stays empty if the sign-in gives no result or the second owner check fails; the link then ends
  // without a notice from here.
  std::optional<QString> said;
  try {
    // Linking stores nothing without a local account: say so instead.
    Future<void> loading = s.accounts.hydrate();
    co_await loading;
    if (!s.accounts.byStoreId(storeId)) throw StateError(ShopAuthStore::kNoLocalAccount);
    Future<std::optional<SocialAuthResult>> signingIn =
        google ? s.social.signInWithGoogle() : s.social.signInWithApple();
    const std::optional<SocialAuthResult> signedIn = co_await signingIn;
    if (signedIn) {
      // Trimmed and lower-cased, so " ABC " and "abc" are passed on alike. Text of blanks alone
      // becomes empty and is reported as a missing address.
      const std::string email = QString::fromStdString(signedIn->email).trimmed().toLower().toStdString();
      if (email.empty()) {
        said = "ไม่ได้อีเมลจาก " + provider;
      } else {
        // The sign-in may take long, so the accounts are loaded again, and the owner and the local
        // account are checked a second time before anything is linked.
        Future<void> reloading = s.accounts.hydrate();
        co_await reloading;
        if (alive.lock() && s.checks.allowOwner(this, session)) {
          if (!s.accounts.byStoreId(storeId)) throw StateError(ShopAuthStore::kNoLocalAccount);
          // The store gets a test that does not use this: the QPointer turns null with the card,
          // and the session is a copy.
          QPointer<QWidget> card(this);
          const auto authorize = [card, isOwner = s.checks.isCurrentOwner, session] {
            return stillShown(card) && isOwner(session);
          };
          // linkSocial() takes the Apple address first and the Google address second; nullopt
          // stands in the place of the provider that is not being linked.
          Future<void> linking = google ? s.accounts.linkSocial(std::nullopt, email, storeId, authorize)
                                        : s.accounts.linkSocial(email, std::nullopt, storeId, authorize);
          co_await linking;
          said = (google ? "เชื่อม Gmail แล้ว: " : "เชื่อม Apple แล้ว: ") + QString::fromStdString(email);
        }
      }
    }
  } catch (const StateError& e) {
    // The text of a StateError is shown as it is, while other exceptions get one general message.
    said = QString::fromStdString(e.what());
  } catch (...) {
    said = "เชื่อมต่อไม่สำเร็จ";
  }
  // The card may be gone after any of the waits, so none of its members is used before this test.
  // The notice needs a visible card, but the busy flags are cleared either way, and that redraw
  // also picks up a new address.
  if (!alive.lock()) co_return;
  if (said && stillShown(this)) notice(*said);
  setBusy(false, false);
}

Future<void> ShopSocialLinkCard::unlink(bool google) {
  const std::optional<StoreSession> session = s_.shared.sessionProvider.value();
  if (busy() || !session || !s_.checks.allowOwner(this, session) || DemoShop::isDemo(session->storeId)) {
    co_return;
  }
  const auto account = s_.accounts.byStoreId(session->storeId);
  PosNavigator* navigator = PosNavigator::rootOf(this);
  if (!account || !navigator) co_return;
  std::weak_ptr<bool> alive = alive_;
  const auto isOwner = s_.checks.isCurrentOwner;
  setBusy(google, false);
  bool removed = false;
  try {
    Future<std::optional<bool>> answering = navigator->pushFor<bool>(
        new SocialShortcutUnlinkDialog(s_, *session, *account, google), RouteKind::dialog, false);
    // Set only here, so an exception or a dialog closed without an answer counts as not removed.
    removed = (co_await answering).value_or(false);
  } catch (...) {
  }
  if (!alive.lock()) co_return;
  // Asks for the same owner but not for the same account record, which the unlinking may itself
  // have replaced.
  if (removed && stillShown(this) && isOwner(session)) notice("ยกเลิกการเชื่อมเข้าร้านบนเครื่องนี้แล้ว");
  setBusy(false, false);
}

// The account selects one of three forms. With the cloud password no field is shown, with a local
// hash the password is asked for, and with neither there is just a hint to set a password first
// and no confirm button. password_ and confirm_ are therefore made only where needed, and the
// other methods test them for null.
SocialShortcutUnlinkDialog::SocialShortcutUnlinkDialog(ShopSecurityServices services, StoreSession session,
                                                       ShopAuthAccount account, bool google, QWidget* parent)
    : AuthDialog(480, parent),
      s_(services),
      session_(std::move(session)),
      account_(std::move(account)),
      google_(google),
      form_(new QWidget),
      changed_(dialogText("บัญชีร้านเปลี่ยน กรุณาปิดหน้าต่างนี้")),
      error_(new PosWrappedLabel) {
  setObjectName("social_unlink_dialog");
  QVBoxLayout* column = dialogColumn(this, kUnlinkTitle, 10);
  changed_->setObjectName("social_unlink_changed");
  column->addWidget(changed_);
  auto* fields = new QVBoxLayout(form_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(8);
  fields->addWidget(dialogText(QString("ยกเลิกทางลัด ") + (google ? "Google" : "Apple") +
                               " เฉพาะเครื่องนี้ ไม่ลบบัญชี ไม่เปลี่ยนเจ้าของร้าน หรือช่องทางยืนยันเจ้าของร้าน"));
  const bool canConfirm = account_.cloudPasswordEnabled || !account_.passwordHash.empty();
  if (!account_.cloudPasswordEnabled && account_.passwordHash.empty()) {
    fields->addWidget(dialogText(ShopAuthStore::kSetPasswordFirst));
  } else if (!account_.cloudPasswordEnabled) {
    fields->addWidget(fieldTitle("รหัสผ่านร้านปัจจุบัน"));
    password_ = makePasswordField();
    password_->setObjectName("social_unlink_password");
    // Return submits like the button does; a second call during a running one is dropped by the
    // busy_ test in submit().
    connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
    fields->addWidget(password_);
  } else {
    fields->addWidget(dialogText("ระบบจะตรวจเซสชันรหัสร้านกับเซิร์ฟเวอร์ก่อนยกเลิกการเชื่อม"));
  }
  addErrorLine(fields, error_, "social_unlink_error");
  setPosTextColor(error_, pos_colors::kBrand);
  column->addWidget(form_);
  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("social_unlink_cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
  actions->addWidget(cancel);
  if (canConfirm) {
    confirm_ = makePosButton(PosButtonKind::filled, "ยืนยันยกเลิกการเชื่อม");
    confirm_->setObjectName("social_unlink_confirm");
    connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(confirm_);
  }
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, s_.isShopOwner.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, s_.accounts.listen([this] { refresh(); }));
  refresh();
}

// isVisible() makes the test fail once the dialog is hidden, which also withdraws the permission
// given to the store through stillSameOwner.
bool SocialShortcutUnlinkDialog::sameOwner() const {
  return isVisible() && s_.checks.isCurrentOwner(session_) && isSameAccountRecord(s_.accounts, account_);
}

QString SocialShortcutUnlinkDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void SocialShortcutUnlinkDialog::refresh() {
  // Leaves isVisible() out, because the constructor runs this before the dialog is shown and would
  // otherwise replace the form with the changed line.
  const bool same = s_.checks.isCurrentOwner(session_) && isSameAccountRecord(s_.accounts, account_);
  form_->setVisible(same);
  changed_->setVisible(!same);
  if (confirm_) confirm_->setVisible(same);
  recenter();
}

void SocialShortcutUnlinkDialog::setBusy(bool busy) {
  busy_ = busy;
  // The flag is set even without a confirm button, since submit() relies on it.
  if (!confirm_) return;
  confirm_->setEnabled(!busy);
  confirm_->setText(busy ? "กำลังตรวจสอบ…" : "ยืนยันยกเลิกการเชื่อม");
}

Future<void> SocialShortcutUnlinkDialog::submit() {
  if (busy_ || !sameOwner()) co_return;
  std::weak_ptr<bool> alive = alive_;
  ShopSecurityServices s = s_;
  setBusy(true);
  error_->hide();
  // alive is tested first, so sameOwner() is not called on a destroyed dialog if the store asks
  // late.
  const auto stillSameOwner = [this, alive] { return alive.lock() && sameOwner(); };
  std::optional<QString> failure;
  try {
    // The cloud case has no password field and passes an empty password; the store also receives
    // the password service.
    Future<void> removing = s.accounts.unlinkLocalSocialShortcut(
        stillSameOwner, password_ ? password_->text().toStdString() : "", google_, s.passwords, session_.storeId);
    co_await removing;
  } catch (const StateError& e) {
    failure = QString::fromStdString(e.what());
  } catch (...) {
    failure = "ยืนยันการเข้าร้านอีกวิธีไม่สำเร็จ กรุณาลองใหม่";
  }
  if (!alive.lock()) co_return;
  // Success is judged by the absence of a failure and not by sameOwner(), since the removal may
  // give the account a new revision, which that test refuses.
  if (!failure) {
    closeWith(true);
    co_return;
  }
  // Cancel stays enabled during the wait, so the dialog may already be closed; the error is laid
  // out only while it can be seen.
  if (isVisible()) {
    error_->setText(*failure);
    error_->show();
    recenter();
  }
  // Reached only after a failure, to let the owner try again.
  setBusy(false);
}

}  // namespace tamberlo
