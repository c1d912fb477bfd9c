/*
 * Shared steps around a change of the shop's security: a gate before a local change, the recording
 * of a change the cloud accepted, and the reading of failures. Permission is tested again after
 * the waits on the cloud and on the session store, because the owner or the signed-in user can
 * change meanwhile.
 */
#include "services/auth/shop_security_steps.hpp"

#include "core/shell_errors.hpp"
#include "services/auth/shop_account_seeds.hpp"

namespace tamberlo {
namespace {

using ShopSecurityError = ShopPasswordAuthException;

constexpr const char* kRightsOrShopChanged = "สิทธิ์หรือข้อมูลร้านเปลี่ยน";
constexpr const char* kEnrolledElsewhere =
    "ร้านนี้เปิดใช้รหัสข้ามเครื่องแล้ว กรุณาออกแล้วเข้าด้วยรหัสร้านและรหัสผ่านอีกครั้ง ก่อนเปลี่ยนความปลอดภัย";

}  // namespace

// The code is normalized before the comparison, so it may come as typed.
bool isPartnerShop(const std::string& storeId) {
  return ShopAuthStore::normalizePhone(storeId) == ShopAccountSeeds::partnerShopCode();
}

Future<void> requireLegacySecurity(ShopSecurityStores s, std::optional<ShopAuthAccount> account,
                                   std::function<bool()> authorize) {
  if (!authorize() || !account) throw StateError(kRightsOrShopChanged);
  // Leaves before the cloud is asked, so the partner shop's change does not depend on its answer.
  if (isPartnerShop(account->storeId)) co_return;
  Future<bool> asked = s.passwords.isEnrolled(account->storeId);
  const bool enrolled = co_await asked;
  if (!authorize()) throw StateError(kRightsOrShopChanged);
  if (enrolled) throw StateError(kEnrolledElsewhere);
}

// The session is saved before the account, and a refused save leaves the account untouched.
Future<void> saveCloudSecurity(ShopSecurityStores s, StoreSession session, ShopAuthAccount account,
                               ShopPasswordSession result, std::function<bool()> authorize,
                               CloudSecurityMirror mirror) {
  ShopPasswordAuthService& passwords = s.passwords;  // the process's one service
  // Copied out because result is moved into the account store below, while stillAllowed goes on
  // needing the uid.
  const std::string principal = result.principalUid;
  if (!authorize() || passwords.currentUid() != principal || result.storeId != session.storeId ||
      result.ownerStaffId != session.staffId) {
    throw ShopSecurityError(ShopSecurityError::kActorChanged);
  }
  // Handed to both stores, so that they can repeat the test during their own work; authorize and
  // principal are captured by value.
  const auto stillAllowed = [authorize, &passwords, principal] {
    return authorize() && passwords.currentUid() == principal;
  };
  Future<bool> saving = s.sessions.saveVerifiedShop(session, stillAllowed, principal, result.credentialVersion);
  const bool saved = co_await saving;
  // A successful save is not enough: if permission was lost during it, the account is not updated.
  if (!saved || !stillAllowed()) throw ShopSecurityError(ShopSecurityError::kActorChanged);
  Future<ShopAuthAccount> applying = s.accounts.applyVerifiedPasswordSecurity(
      stillAllowed, std::move(account), std::move(result), std::move(mirror.newPassword), mirror.newTotpEnabled,
      std::move(mirror.newTotpSecret));
  co_await applying;
}

// Rethrowing is how the type behind an exception_ptr is found; only a StateError's text reaches
// the owner, and other errors give the fallback.
std::string securityFailureText(std::exception_ptr error, const std::string& fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return e.what();
  } catch (...) {
  }
  return fallback;
}

// True for that one code only; other codes and other exception types give false.
bool securityUpdateMayHaveCompleted(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ShopPasswordAuthException& e) {
    return e.code() == ShopPasswordAuthException::kSecurityUpdateMayHaveCompleted;
  } catch (...) {
  }
  return false;
}

}  // namespace tamberlo
