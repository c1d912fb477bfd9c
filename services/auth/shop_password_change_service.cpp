/*
 * Changes the shop password in one of two ways, chosen by the account's cloudPasswordEnabled flag.
 * Both ways start with the comparison of the new password and its confirmation, before any store
 * is asked to change. The local way first makes sure the cloud does not hold the shop, then writes
 * the account store; the cloud way asks the owner for factors, sends the update and mirrors the
 * server's answer here. Errors thrown on either way are caught and become a result with a text to
 * show.
 */
#include "services/auth/shop_password_change_service.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Outcome = ShopSecurityResult::Outcome;

constexpr const char* kPasswordMismatch = "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน";
constexpr const char* kPasswordChanged = "เปลี่ยนรหัสผ่านร้านแล้ว";
constexpr const char* kPasswordMayHaveChanged = "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านใหม่และ OTP ปัจจุบันก่อนลองอีกครั้ง";
constexpr const char* kPasswordChangeFailed = "เปลี่ยนรหัสผ่านไม่สำเร็จ ตรวจรหัสเดิม PIN และ OTP แล้วลองใหม่";

// The reference to c stays valid because changePassword keeps the request in its own coroutine
// frame and awaits this call.
Future<void> changeLocally(ShopSecurityStores s, const ShopPasswordChange& c, std::optional<ShopAuthAccount> account,
                           std::string newPassword) {
  Future<void> legacy = requireLegacySecurity(s, std::move(account), c.ownerTest);
  co_await legacy;
  Future<void> changing = s.accounts.changePassword(c.ownerTest, c.currentPassword, newPassword, c.session.storeId);
  co_await changing;
}

// False when the owner backed out before the server was asked.
Future<bool> changeInCloud(ShopSecurityStores s, const ShopPasswordChange& c, ShopAuthAccount account) {
  Future<std::optional<ShopPasswordFactors>> asking = c.askFactors();
  const std::optional<ShopPasswordFactors> factors = co_await asking;
  // The prompt can stay open for long, so the owner is tested again before anything is sent.
  if (!factors || !c.ownerTest()) co_return false;
  ShopPasswordSecurityChanges changes{.newPassword = c.newPassword};
  // Without ordinaryLogin the mode stays unset and so is not sent.
  if (c.ordinaryLogin) changes.loginMode = ShopPasswordLoginMode::password;
  Future<ShopPasswordSession> updating = s.passwords.updateSecurity(c.ownerTest, c.currentPassword, factors->ownerPin,
                                                                    c.session.storeId, factors->totpCode, changes);
  const ShopPasswordSession answer = co_await updating;
  // Runs only after the server has accepted, because the mirror needs the principal and credential
  // version of its answer.
  Future<void> mirroring =
      saveCloudSecurity(s, c.session, std::move(account), answer, c.ownerTest, {.newPassword = c.newPassword});
  co_await mirroring;
  co_return true;
}

Future<ShopSecurityResult> changePassword(ShopSecurityStores s, ShopPasswordChange c) {
  const std::optional<ShopAuthAccount> account = s.accounts.byStoreId(c.session.storeId);
  const bool cloud = account && account->cloudPasswordEnabled;
  // The cloud takes the password exactly as typed; this device trims it.
  const std::string typedNew = cloud ? c.newPassword : trimWhitespace(c.newPassword);
  // Locally " abc " and "abc" count as equal and "abc" is stored; in the cloud way the same pair
  // is refused.
  if (typedNew != (cloud ? c.confirmation : trimWhitespace(c.confirmation))) {
    co_return ShopSecurityResult{Outcome::refused, kPasswordMismatch};
  }
  try {
    if (!cloud) {
      Future<void> changing = changeLocally(s, c, account, typedNew);
      co_await changing;
    } else {
      Future<bool> changing = changeInCloud(s, c, *account);
      if (!co_await changing) co_return ShopSecurityResult{Outcome::stopped, {}};
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // An update with an unknown outcome is told apart first, since the owner must then try the new
    // password rather than the old one.
    co_return ShopSecurityResult{Outcome::failed, securityUpdateMayHaveCompleted(error)
                                                      ? kPasswordMayHaveChanged
                                                      : securityFailureText(error, kPasswordChangeFailed)};
  }
  co_return ShopSecurityResult{Outcome::done, kPasswordChanged};
}

}  // namespace

Future<ShopSecurityResult> ShopPasswordChangeService::change(ShopPasswordChange request) const {
  return changePassword(stores_, std::move(request));
}

}  // namespace tamberlo
