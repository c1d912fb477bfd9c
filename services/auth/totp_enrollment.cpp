/*
 * Computes the account that follows from each two-factor step, without saving anything. The state
 * lies in two fields: a secret with totpEnabled false is pending, and confirming sets the flag
 * after a code made from that secret is accepted. Cancelling and disabling both clear the secret.
 */
#include "services/auth/totp_enrollment.hpp"

#include "core/shell_errors.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_secret.hpp"
#include "services/auth/totp.hpp"

namespace tamberlo {

ShopAuthAccount totpEnrollBegun(const ShopAuthAccount& account) {
  if (account.totpOn()) throw StateError("เปิด 2FA อยู่แล้ว — ปิดก่อนถ้าต้องการตั้งใหม่");
  return account.copyWith({.totpEnabled = false, .totpSecret = Totp::generateSecret()});
}

ShopAuthAccount totpEnrollConfirmed(const ShopAuthAccount& account, std::string_view typedCode, const DateTime& now) {
  if (account.totpSecret.empty()) throw StateError("ยังไม่ได้สร้างรหัสลับ 2FA");
  if (!Totp::verify(account.totpSecret, typedCode, now)) throw StateError(ShopAuthStore::kTotpCodeRejected);
  return account.copyWith({.totpEnabled = true});
}

// An account with two-factor already on is not pending, so a late cancel cannot switch it off.
std::optional<ShopAuthAccount> totpEnrollCancelled(const ShopAuthAccount& account) {
  const bool pending = !account.totpEnabled && !account.totpSecret.empty();
  if (!pending) return std::nullopt;
  return account.copyWith({.totpEnabled = false, .totpSecret = ""});
}

ShopAuthAccount totpDisabled(const ShopAuthAccount& account, std::string_view typedCode, std::string_view password,
                             const DateTime& now) {
  // The password comes first, so a wrong one gets the same error whether or not two-factor is on.
  if (!verifyShopSecret(password, account.passwordHash)) throw StateError("รหัสผ่านไม่ถูกต้อง");
  if (!account.totpOn()) throw StateError("ยังไม่ได้เปิด 2FA");
  if (!Totp::verify(account.totpSecret, typedCode, now)) throw StateError(ShopAuthStore::kTotpCodeRejected);
  return account.copyWith({.totpEnabled = false, .totpSecret = ""});
}

}  // namespace tamberlo
