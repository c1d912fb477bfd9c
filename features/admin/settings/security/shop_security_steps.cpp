#include <QPushButton>

#include "core/shell_errors.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

using ShopSecurityError = ShopPasswordAuthException;

constexpr const char* kRightsOrShopChanged = "สิทธิ์หรือข้อมูลร้านเปลี่ยน";
constexpr const char* kEnrolledElsewhere =
    "ร้านนี้เปิดใช้รหัสข้ามเครื่องแล้ว กรุณาออกแล้วเข้าด้วยรหัสร้านและรหัสผ่านอีกครั้ง ก่อนเปลี่ยนความปลอดภัย";

}  // namespace

bool stillShown(const QPointer<QWidget>& shown) { return shown && shown->isVisible(); }

std::function<bool()> ownerTestFor(TillProviders& hub, QWidget* shown, StoreSession session) {
  QPointer<QWidget> widget(shown);
  return [&hub, widget, session] { return stillShown(widget) && isCurrentShopOwner(hub, session); };
}

bool isSameAccountRecord(const ShopAuthStore& accounts, const ShopAuthAccount& opened) {
  const auto now = accounts.byStoreId(opened.storeId);
  return now && now->revision.value == opened.revision.value;
}

bool isPartnerShop(const std::string& storeId) {
  return ShopAuthStore::normalizePhone(storeId) == ShopAccountSeeds::partnerShopCode();
}

Future<void> requireLegacySecurity(ShopSecurityServices s, std::optional<ShopAuthAccount> account,
                                   std::function<bool()> authorize) {
  if (!authorize() || !account) throw StateError(kRightsOrShopChanged);
  if (isPartnerShop(account->storeId)) co_return;
  Future<bool> asked = s.passwords.isEnrolled(account->storeId);
  const bool enrolled = co_await asked;
  if (!authorize()) throw StateError(kRightsOrShopChanged);
  if (enrolled) throw StateError(kEnrolledElsewhere);
}

Future<void> saveCloudSecurity(ShopSecurityServices s, StoreSession session, ShopAuthAccount account,
                               ShopPasswordSession result, std::function<bool()> authorize,
                               CloudSecurityMirror mirror) {
  ShopPasswordAuthService& passwords = s.passwords;  // the process's one service
  const std::string principal = result.principalUid;
  if (!authorize() || passwords.currentUid() != principal || result.storeId != session.storeId ||
      result.ownerStaffId != session.staffId) {
    throw ShopSecurityError(ShopSecurityError::kActorChanged);
  }
  const auto stillAllowed = [authorize, &passwords, principal] {
    return authorize() && passwords.currentUid() == principal;
  };
  Future<bool> saving = s.sessions.saveVerifiedShop(session, stillAllowed, principal, result.credentialVersion);
  const bool saved = co_await saving;
  if (!saved || !stillAllowed()) throw ShopSecurityError(ShopSecurityError::kActorChanged);
  Future<ShopAuthAccount> applying = s.accounts.applyVerifiedPasswordSecurity(
      stillAllowed, std::move(account), std::move(result), std::move(mirror.newPassword), mirror.newTotpEnabled,
      std::move(mirror.newTotpSecret));
  co_await applying;
}

QString securityFailureText(std::exception_ptr error, const QString& fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
  }
  return fallback;
}

std::string shopPasswordCode(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ShopPasswordAuthException& e) {
    return e.code();
  } catch (...) {
  }
  return {};
}

QWidget* ownerAccessChangedDialog() {
  auto* dialog = new AuthDialog(440);
  dialog->setObjectName("owner_access_changed_dialog");
  QVBoxLayout* column = dialogColumn(dialog, "สิทธิ์หรือผู้ใช้เปลี่ยนแล้ว");
  column->addWidget(dialogText(ShopAuthStore::kOwnerOnly));
  QPushButton* close = makePosButton(PosButtonKind::text, "ปิด");
  close->setObjectName("owner_access_changed_close");
  QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::any()); });
  addActionRow(column)->addWidget(close);
  return dialog;
}

Future<std::any> showSecurityDialog(ShopSecurityServices& s, QWidget* page, QWidget* dialog,
                                    std::function<bool()> ownerTest, bool dismissible) {
  PosNavigator* navigator = PosNavigator::rootOf(page);
  if (!navigator) {
    delete dialog;
    return Future<std::any>::value(std::any());
  }
  PosRoute* route = navigator->push(dialog, RouteKind::dialog, dismissible);
  QPointer<QWidget> open(dialog);
  QPointer<PosNavigator> host(navigator);
  Scheduler& scheduler = s.scheduler;
  auto replaced = std::make_shared<bool>(false);
  auto recheck = [open, host, route, ownerTest, replaced, &scheduler] {
    // After the change has settled: a listener must not pull the route away
    // under the notifier. One change may notify several times; the dialog
    // is replaced once.
    scheduler.post([open, host, route, ownerTest, replaced] {
      if (*replaced || !open || !host || ownerTest()) return;
      *replaced = true;
      host->remove(route);
      host->push(ownerAccessChangedDialog(), RouteKind::dialog, false);
    });
  };
  bindToLifetime(dialog, s.hub.sessionProvider.listen([recheck](const auto&) { recheck(); }));
  bindToLifetime(dialog, s.hub.isShopOwnerProvider().listen([recheck](const auto&) { recheck(); }));
  bindToLifetime(dialog, s.accounts.listen(recheck));
  return route->result();
}

}  // namespace tamberlo
