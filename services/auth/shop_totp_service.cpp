/*
 * Turns the shop's two-factor sign-in on or off and answers with a ShopSecurityResult when a step
 * fails instead of passing the exception on. Accounts with a cloud password change through the
 * server, others through the local account store. Local enrolment begins a pending secret, waits
 * for a typed code, then confirms or cancels. A server change sends one update and then mirrors
 * the answer through saveCloudSecurity. The outer coroutines own their requests by value, and the
 * inner ones borrow from them while being awaited.
 */
#include "services/auth/shop_totp_service.hpp"

#include "core/shell_errors.hpp"
#include "services/auth/totp.hpp"

namespace tamberlo {
namespace {

using Outcome = ShopSecurityResult::Outcome;

constexpr const char* kEnrolled = "เปิด 2FA แล้ว — ล็อกอินครั้งถัดไปต้องกรอกรหัส";
constexpr const char* kEnrolCancelled = "ยกเลิกการตั้ง 2FA";
constexpr const char* kEnrolFailed = "ตั้ง 2FA ไม่สำเร็จ";
constexpr const char* kDisableFailed = "ปิด 2FA ไม่สำเร็จ";
constexpr const char* kStatusUnknown = "ตรวจสถานะรหัสร้านไม่ได้ กรุณาลองใหม่";
constexpr const char* kCloudMayHaveChanged = "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านและ OTP ปัจจุบันก่อนลองอีกครั้ง";
constexpr const char* kCloudFailed = "บันทึกไม่สำเร็จ ตรวจรหัสผ่าน PIN และ OTP แล้วลองใหม่";

// Drops the pending secret of a failed enrolment; a failure of its own
// changes nothing more.
Future<void> dropPendingSecret(ShopSecurityStores s, const LocalTotpEnrolment& r) {
  try {
    // The cancel depends on this check: if it throws, cancelTotpEnroll is not reached.
    Future<void> legacy = requireLegacySecurity(s, r.account, r.ownerTest);
    co_await legacy;
    Future<void> cancelling = s.accounts.cancelTotpEnroll(r.ownerTest, r.storeId);
    co_await cancelling;
  } catch (...) {
  }
}

// The enrolment's steps up to its answer; throws on any failure.
Future<ShopSecurityResult> runEnrolment(ShopSecurityStores s, const LocalTotpEnrolment& r) {
  Future<void> legacy = requireLegacySecurity(s, r.account, r.ownerTest);
  co_await legacy;
  Future<std::string> beginning = s.accounts.beginTotpEnroll(r.ownerTest, r.storeId);
  const std::string secret = co_await beginning;
  Future<std::optional<std::string>> asking = r.askCode(secret);
  const std::optional<std::string> code = co_await asking;
  // A plain return, not a throw, so enrollTotp passes it on and dropPendingSecret does not run.
  if (!code) co_return ShopSecurityResult{Outcome::stopped, {}};
  // The owner may take minutes to answer, so the account is tested again before the confirm or
  // cancel; a throw here sends enrollTotp into its clean-up.
  Future<void> legacyAgain = requireLegacySecurity(s, r.account, r.ownerTest);
  co_await legacyAgain;
  if (code->empty()) {
    Future<void> cancelling = s.accounts.cancelTotpEnroll(r.ownerTest, r.storeId);
    co_await cancelling;
    co_return ShopSecurityResult{Outcome::cancelled, kEnrolCancelled};
  }
  Future<void> confirming = s.accounts.confirmTotpEnroll(r.ownerTest, *code, r.storeId);
  co_await confirming;
  co_return ShopSecurityResult{Outcome::done, kEnrolled};
}

Future<ShopSecurityResult> enrollTotp(ShopSecurityStores s, LocalTotpEnrolment r) {
  std::exception_ptr failure;
  try {
    Future<ShopSecurityResult> running = runEnrolment(s, r);
    co_return co_await running;
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the exception is kept and the
    // clean-up runs after the block. dropPendingSecret swallows its own errors, which leaves this
    // first failure as the one reported.
    failure = std::current_exception();
  }
  Future<void> dropping = dropPendingSecret(s, r);
  co_await dropping;
  co_return ShopSecurityResult{Outcome::failed, securityFailureText(failure, kEnrolFailed)};
}

// Runs the same check that disableTotp repeats before its change, so a good answer here does not
// bind the later call: the account can change between the two.
Future<ShopSecurityResult> checkDisable(ShopSecurityStores s, std::optional<ShopAuthAccount> account,
                                        std::function<bool()> ownerTest) {
  try {
    Future<void> legacy = requireLegacySecurity(s, std::move(account), std::move(ownerTest));
    co_await legacy;
  } catch (...) {
    co_return ShopSecurityResult{Outcome::failed, securityFailureText(std::current_exception(), kStatusUnknown)};
  }
  co_return ShopSecurityResult{};
}

Future<ShopSecurityResult> disableTotp(ShopSecurityStores s, LocalTotpDisable r) {
  // Tested ahead of the try block, so a caller who is not the owner gets `refused` with the
  // owner-only text, while errors from the steps below become `failed`.
  if (!r.ownerTest()) co_return ShopSecurityResult{Outcome::refused, ShopAuthStore::kOwnerOnly};
  try {
    Future<void> legacy = requireLegacySecurity(s, r.account, r.ownerTest);
    co_await legacy;
    Future<void> disabling = s.accounts.disableTotp(r.ownerTest, r.code, r.password, r.storeId);
    co_await disabling;
  } catch (...) {
    co_return ShopSecurityResult{Outcome::failed, securityFailureText(std::current_exception(), kDisableFailed)};
  }
  co_return ShopSecurityResult{};
}

Future<void> runCloudChange(ShopSecurityStores s, const CloudTotpChange& c) {
  using Error = ShopPasswordAuthException;
  if (!c.ownerTest()) throw Error(Error::kActorChanged);
  CloudMap newTotp = c.enable ? CloudMap{{"enabled", true}, {"secret", c.secret}, {"code", c.newCode}}
                              : CloudMap{{"enabled", false}, {"disabledConfirmed", true}};
  const bool totpOn = c.account.cloudPasswordTotpEnabled;
  // The current code follows the state the account is in, not the direction of the change. With
  // two-factor off, enabling sends nullopt here and newCode in the map; with it on, switching off
  // sends currentCode here and no secret.
  Future<ShopPasswordSession> updating =
      s.passwords.updateSecurity(c.ownerTest, c.password, c.ownerPin, c.session.storeId,
                                 totpOn ? std::optional(c.currentCode) : std::nullopt, {.newTotp = newTotp});
  const ShopPasswordSession answer = co_await updating;
  // The signed-in user can change during the server call. The throw then skips the mirroring
  // below, although the server has already answered.
  if (!c.ownerTest()) throw Error(Error::kActorChanged);
  Future<void> mirroring = saveCloudSecurity(s, c.session, c.account, answer, c.ownerTest,
                                             {.newTotpEnabled = c.enable, .newTotpSecret = c.secret});
  co_await mirroring;
}

Future<ShopSecurityResult> changeCloudTotp(ShopSecurityStores s, CloudTotpChange c) {
  try {
    Future<void> running = runCloudChange(s, c);
    co_await running;
  } catch (...) {
    // Every other failure, a state error too, gets the one plain text.
    const bool mayHaveChanged = securityUpdateMayHaveCompleted(std::current_exception());
    // When the server may already have applied the change, the text sends the owner to sign in
    // again first, since the password and code just typed may no longer match the account.
    co_return ShopSecurityResult{Outcome::failed, mayHaveChanged ? kCloudMayHaveChanged : kCloudFailed};
  }
  co_return ShopSecurityResult{};
}

// The regime comes from the shop's account as it is now.
Future<ShopSecurityResult> enrollShopTotp(ShopSecurityStores s, TotpEnrolment request) {
  const std::optional<ShopAuthAccount> account = s.accounts.byStoreId(request.storeId);
  // A missing account falls through to the local path, where enrollTotp receives an empty
  // optional.
  if (account && account->cloudPasswordEnabled) {
    try {
      Future<void> changing = request.changeInCloud(*account, Totp::generateSecret());
      co_await changing;
    } catch (...) {
      // The dialog is gone; what it sent it told.
    }
    co_return ShopSecurityResult{Outcome::stopped, {}};
  }
  const std::string accountName = account && !account->phone.empty() ? account->phone : request.storeId;
  // enrollTotp's askCode takes just the secret, so this lambda adds the account name, holding its
  // own copies of what it captures.
  Future<ShopSecurityResult> enrolling =
      enrollTotp(s, {.storeId = request.storeId,
                     .account = account,
                     .ownerTest = request.ownerTest,
                     .askCode = [askCode = request.askCode, accountName](std::string secret) {
                       return askCode(accountName, std::move(secret));
                     }});
  co_return co_await enrolling;
}

}  // namespace

// The public methods are plain forwarders, not coroutines. stores_ is copied into the free
// coroutine's parameters, so a suspended call does not read `this`; a co_await added here would
// tie it to the service's lifetime.
Future<ShopSecurityResult> ShopTotpService::enroll(TotpEnrolment request) const {
  return enrollShopTotp(stores_, std::move(request));
}

Future<ShopSecurityResult> ShopTotpService::enrollLocally(LocalTotpEnrolment request) const {
  return enrollTotp(stores_, std::move(request));
}

Future<ShopSecurityResult> ShopTotpService::checkLocalDisable(std::optional<ShopAuthAccount> account,
                                                              std::function<bool()> ownerTest) const {
  return checkDisable(stores_, std::move(account), std::move(ownerTest));
}

Future<ShopSecurityResult> ShopTotpService::disableLocally(LocalTotpDisable request) const {
  return disableTotp(stores_, std::move(request));
}

Future<ShopSecurityResult> ShopTotpService::changeInCloud(CloudTotpChange request) const {
  return changeCloudTotp(stores_, std::move(request));
}

}  // namespace tamberlo
