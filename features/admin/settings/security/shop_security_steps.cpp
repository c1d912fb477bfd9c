/*
 * Holds the owner tests and the dialog opening that the security cards share. An owner test joins
 * a visible widget with the signed-in owner, and isSameAccountRecord() compares the account's
 * revision as well. showSecurityDialog() pushes a dialog as a route and swaps it for a notice if
 * the caller's test fails after a later change.
 */
#include <QPushButton>

#include "features/admin/settings/security/shop_security_steps.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

bool stillShown(const QPointer<QWidget>& shown) { return shown && shown->isVisible(); }

std::function<bool()> ownerTestFor(const SettingChecks& checks, QWidget* shown, StoreSession session) {
  // The closure has its own copies of the check and the session, and the QPointer turns null with
  // the widget, so the test can be called after the widget is gone.
  QPointer<QWidget> widget(shown);
  return [isOwner = checks.isCurrentOwner, widget, session] { return stillShown(widget) && isOwner(session); };
}

bool isSameAccountRecord(const ShopAuthStore& accounts, const ShopAuthAccount& opened) {
  const auto now = accounts.byStoreId(opened.storeId);
  // A removed account has no record and counts as changed.
  return now && now->revision.value == opened.revision.value;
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
  // No navigator takes the dialog over, so it is deleted here and the caller gets an empty answer
  // at once.
  if (!navigator) {
    delete dialog;
    return Future<std::any>::value(std::any());
  }
  PosRoute* route = navigator->push(dialog, RouteKind::dialog, dismissible);
  QPointer<QWidget> open(dialog);
  QPointer<PosNavigator> host(navigator);
  Scheduler& scheduler = s.scheduler;
  // Shared, because each posted task holds its own copy of the captures.
  auto replaced = std::make_shared<bool>(false);
  auto recheck = [open, host, route, ownerTest, replaced, &scheduler] {
    // After the change has settled: a listener must not pull the route away
    // under the notifier. One change may notify several times; the dialog
    // is replaced once.
    scheduler.post([open, host, route, ownerTest, replaced] {
      // The dialog and navigator are tested before route, a plain pointer, is used.
      if (*replaced || !open || !host || ownerTest()) return;
      *replaced = true;
      host->remove(route);
      host->push(ownerAccessChangedDialog(), RouteKind::dialog, false);
    });
  };
  bindToLifetime(dialog, s.shared.sessionProvider.listen([recheck](const auto&) { recheck(); }));
  bindToLifetime(dialog, s.isShopOwner.listen([recheck](const auto&) { recheck(); }));
  bindToLifetime(dialog, s.accounts.listen(recheck));
  return route->result();
}

}  // namespace tamberlo
