/*
 * Takes a new owner PIN through the cloud before the editor stores it on this device. Shops
 * outside the cloud password return true early; the others go through the dialog, the cloud
 * update, the saved session and the local account, in that order. Each of these steps can wait, so
 * the conditions held in PinActor are tested again in between. A result of false means the editor
 * must not store the PIN.
 */
#include "features/admin/staff/cloud_owner_pin_update.hpp"

#include <QPointer>

#include "core/demo_shop.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "features/admin/staff/cloud_pin_change_dialog.hpp"
#include "features/hub/till_providers.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

using PinError = ShopPasswordAuthException;

constexpr const char* kPinChangeUnconfirmed =
    "ยังยืนยันผลเปลี่ยน PIN ไม่ได้ ตรวจการเชื่อมต่อ หากระบบเปลี่ยนแล้วให้ใช้ PIN ใหม่เข้าร้านอีกครั้ง";

// The shop, the signed-in owner, the editor and the owner row are still
// those the save started with.
struct PinActor {
  CloudOwnerPinServices s;
  StoreSession session;
  ShopStaff staff;
  // Turns null when the editor is destroyed, which editorShown treats the same as hidden.
  QPointer<QWidget> editor;

  bool editorShown() const { return editor && editor->isVisible(); }
  bool allowed() const {
    if (!editorShown() || !isCurrentShopOwner(s.hub, session) || session.staffId != staff.id) return false;
    // The stored row must equal the one the save began with, so an edit made elsewhere in the
    // meantime ends the process.
    const auto row = s.hub.staffStoreProvider().byId(staff.id, staff.storeId);
    return row && *row == staff;
  }
};

}  // namespace

Future<bool> updateCloudOwnerPinBeforeStaffSave(CloudOwnerPinServices services, StoreSession session, QWidget* editor,
                                                std::string newPin, ShopStaff staff) {
  // These shops make no cloud change, so the PIN may be stored at once.
  if (DemoShop::isDemo(session.storeId) ||
      ShopAuthStore::normalizePhone(session.storeId) == ShopAccountSeeds::partnerShopCode()) {
    co_return true;
  }
  auto actor = std::make_shared<PinActor>(PinActor{services, session, staff, editor});
  if (!actor->allowed()) co_return false;
  const auto actorAllowed = [actor] { return actor->allowed(); };
  try {
    const std::optional<ShopAuthAccount> account = services.accounts.byStoreId(session.storeId);
    // A local account already marked as enabled spares the cloud question; otherwise the password
    // service decides.
    bool enrolled = account && account->cloudPasswordEnabled;
    if (!enrolled) {
      Future<bool> asked = services.passwords.isEnrolled(session.storeId);
      enrolled = co_await asked;
    }
    if (!actor->allowed()) co_return false;
    if (!enrolled) co_return true;
    // The account is needed for the last step, so its absence has to stop the process before the
    // cloud changes anything.
    if (!account) throw PinError(PinError::kAccountMissing);

    Future<std::optional<PinChangeFactors>> dialog = showCloudPinChangeDialog(editor);
    const std::optional<PinChangeFactors> factors = co_await dialog;
    // Cancelling, or a change of owner, shop or row meanwhile, ends quietly without the notice
    // below.
    if (!factors || !actor->allowed()) co_return false;

    Future<ShopPasswordSession> updating =
        services.passwords.updateSecurity(actorAllowed, factors->currentPassword, factors->ownerPin, session.storeId,
                                          factors->totpCode, {.newOwnerPin = newPin});
    const ShopPasswordSession answer = co_await updating;
    const std::string principal = answer.principalUid;
    const auto sameUser = [&services, principal] { return services.passwords.currentUid() == principal; };
    // The answer has to belong to this shop and this owner, and the user signed in to the password
    // service must still be the one it names.
    if (!actor->allowed() || !sameUser() || answer.storeId != session.storeId || answer.ownerStaffId != staff.id) {
      throw PinError(PinError::kActorChanged);
    }
    // Handed to both saves so that they can ask for themselves. It refers to the password service
    // directly and not to `services`, which lives only as long as this coroutine.
    const auto authorized = [actor, &passwords = services.passwords, principal] {
      return actor->allowed() && passwords.currentUid() == principal;
    };
    Future<bool> saving = services.sessions.saveVerifiedShop(session, authorized, principal, answer.credentialVersion);
    const bool saved = co_await saving;
    if (!saved || !actor->allowed() || !sameUser()) throw PinError(PinError::kActorChanged);
    Future<ShopAuthAccount> applying = services.accounts.applyVerifiedPasswordSecurity(authorized, *account, answer);
    co_await applying;
    co_return actor->allowed() && sameUser();
  } catch (...) {
  }
  // An exception may come after the cloud has already taken the new PIN, so the text speaks of an
  // unconfirmed result and not of a failure.
  if (actor->editorShown()) {
    if (auto messenger = PosNotice::maybeOf(actor->editor))
      messenger->showSnackBar(SnackBar::plain(kPinChangeUnconfirmed));
  }
  co_return false;
}

}  // namespace tamberlo
