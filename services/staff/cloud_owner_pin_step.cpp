/*
 * Runs the owner's PIN change against the cloud and answers whether the device may store it.
 * changeOwnerPinInCloud lets demo shops and the partner shop code straight through, then wraps the
 * request in a shared PinActor and hands it to runPinChange. That coroutine asks for the current
 * factors, has the cloud change the PIN, saves the verified session and then the account.
 * PinActor::allowed is asked again after the waits, because the user can sign out, close the
 * editor or edit the row meanwhile.
 */
#include "services/staff/cloud_owner_pin_step.hpp"

#include <memory>

#include "core/demo_shop.hpp"
#include "services/auth/shop_account_seeds.hpp"

namespace tamberlo {
namespace {

using PinError = ShopPasswordAuthException;

constexpr const char* kPinChangeUnconfirmed =
    "ยังยืนยันผลเปลี่ยน PIN ไม่ได้ ตรวจการเชื่อมต่อ หากระบบเปลี่ยนแล้วให้ใช้ PIN ใหม่เข้าร้านอีกครั้ง";

// The shop, the signed-in owner, the editor and the owner row are still
// those the save started with.
struct PinActor {
  StaffSaveService::Parts p;
  OwnerPinChange c;

  bool allowed() const {
    if (!c.editorShown() || !p.isShopOwner() || c.session.staffId != c.staff.id) return false;
    // Reads the live session rather than the copy in c, so a sign-out or a switch of shop during a
    // wait is noticed.
    const auto& now = p.session.value();
    if (!now || now->storeId != c.session.storeId || now->staffId != c.session.staffId) return false;
    const auto row = p.staff().byId(c.staff.id, c.staff.storeId);
    return row && *row == c.staff;
  }
};

// True when the cloud changed the PIN and this device recorded its answer;
// false when the owner backed out or the actor changed on the way.
Future<bool> runPinChange(std::shared_ptr<PinActor> actor) {
  // Both references point into *actor, which the coroutine's own shared_ptr parameter keeps alive
  // across the waits.
  StaffSaveService::Parts& p = actor->p;
  const OwnerPinChange& c = actor->c;
  const auto actorAllowed = [actor] { return actor->allowed(); };
  const std::optional<ShopAuthAccount> account = p.accounts.byStoreId(c.session.storeId);
  bool enrolled = account && account->cloudPasswordEnabled;
  if (!enrolled) {
    Future<bool> asked = p.passwords.isEnrolled(c.session.storeId);
    enrolled = co_await asked;
  }
  if (!actor->allowed()) co_return false;
  if (!enrolled) co_return true;
  // The account is needed after the cloud call, so its absence ends the step before the PIN is
  // touched.
  if (!account) throw PinError(PinError::kAccountMissing);

  Future<std::optional<PinChangeFactors>> asking = c.askFactors();
  const std::optional<PinChangeFactors> factors = co_await asking;
  if (!factors || !actor->allowed()) co_return false;

  Future<ShopPasswordSession> updating =
      p.passwords.updateSecurity(actorAllowed, factors->currentPassword, factors->ownerPin, c.session.storeId,
                                 factors->totpCode, {.newOwnerPin = c.newPin});
  const ShopPasswordSession answer = co_await updating;
  const std::string principal = answer.principalUid;
  const auto sameUser = [&passwords = p.passwords, principal] { return passwords.currentUid() == principal; };
  // The cloud has answered by now, so a mismatch throws instead of returning false: the owner then
  // sees the unconfirmed text, not silence.
  if (!actor->allowed() || !sameUser() || answer.storeId != c.session.storeId || answer.ownerStaffId != c.staff.id) {
    throw PinError(PinError::kActorChanged);
  }
  const auto authorized = [actor, sameUser] { return actor->allowed() && sameUser(); };
  Future<bool> saving = p.sessions.saveVerifiedShop(c.session, authorized, principal, answer.credentialVersion);
  const bool saved = co_await saving;
  // A throw here leaves the account record unapplied.
  if (!saved || !actor->allowed() || !sameUser()) throw PinError(PinError::kActorChanged);
  Future<ShopAuthAccount> applying = p.accounts.applyVerifiedPasswordSecurity(authorized, *account, answer);
  co_await applying;
  co_return actor->allowed() && sameUser();
}

}  // namespace

Future<OwnerPinAnswer> changeOwnerPinInCloud(StaffSaveService::Parts parts, OwnerPinChange change) {
  if (DemoShop::isDemo(change.session.storeId) ||
      ShopAuthStore::normalizePhone(change.session.storeId) == ShopAccountSeeds::partnerShopCode()) {
    co_return OwnerPinAnswer{.mayStore = true};
  }
  auto actor = std::make_shared<PinActor>(PinActor{std::move(parts), std::move(change)});
  if (!actor->allowed()) co_return OwnerPinAnswer{};
  try {
    Future<bool> changing = runPinChange(actor);
    co_return OwnerPinAnswer{.mayStore = co_await changing};
  } catch (...) {
  }
  // Reached after an exception; with the editor gone there is nobody to show a text to, so it is
  // empty.
  co_return OwnerPinAnswer{.message = actor->c.editorShown() ? kPinChangeUnconfirmed : ""};
}

}  // namespace tamberlo
