// The two-factor enrolment operations of ShopAuthStore.
#include "core/shell_errors.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/totp.hpp"

namespace tamberlo {

// Stores a fresh secret with the factor still off, so it waits for confirmTotpEnroll. Calling this
// again before then replaces the secret, and codes made from the earlier one no longer fit.
Future<std::string> ShopAuthStore::beginTotpEnroll(AccountAuthorizer authorize, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  if (account.totpOn()) throw StateError("เปิด 2FA อยู่แล้ว — ปิดก่อนถ้าต้องการตั้งใหม่");
  const std::string secret = Totp::generateSecret();
  const ShopAuthAccount changed = account.copyWith({.totpEnabled = false, .totpSecret = secret});
  co_await commitChange(account, changed);
  co_return secret;
}

Future<void> ShopAuthStore::confirmTotpEnroll(AccountAuthorizer authorize, std::string typedCode, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  if (account.totpSecret.empty()) throw StateError("ยังไม่ได้สร้างรหัสลับ 2FA");
  // A matching code shows that the owner's app holds the stored secret. Switching on without this
  // could lock the owner out.
  if (!Totp::verify(account.totpSecret, typedCode, clock_.now())) throw StateError(kTotpCodeRejected);
  const ShopAuthAccount changed = account.copyWith({.totpEnabled = true});
  co_await commitChange(account, changed);
}

// Can be called at any stage: without an account or a pending secret it changes nothing, and a
// factor already switched on is left alone.
Future<void> ShopAuthStore::cancelTotpEnroll(AccountAuthorizer authorize, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  if (!found) co_return;
  const ShopAuthAccount account = requireLocalAccount(found);
  // Pending means that a secret is stored but not yet confirmed.
  const bool pending = !account.totpEnabled && !account.totpSecret.empty();
  if (!pending) co_return;
  const ShopAuthAccount changed = account.copyWith({.totpEnabled = false, .totpSecret = ""});
  co_await commitChange(account, changed);
}

// Needs the password as well as a current code.
Future<void> ShopAuthStore::disableTotp(AccountAuthorizer authorize, std::string typedCode, std::string password,
                                        std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  // Comes before the 2FA test, so that a wrong password does not reveal whether 2FA is on.
  if (!verifySecret(password, account.passwordHash)) throw StateError("รหัสผ่านไม่ถูกต้อง");
  if (!account.totpOn()) throw StateError("ยังไม่ได้เปิด 2FA");
  if (!Totp::verify(account.totpSecret, typedCode, clock_.now())) throw StateError(kTotpCodeRejected);
  const ShopAuthAccount changed = account.copyWith({.totpEnabled = false, .totpSecret = ""});
  co_await commitChange(account, changed);
}

}  // namespace tamberlo
