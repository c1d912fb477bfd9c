#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/auth/shop_auth_account.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/auth/shop_password_session.hpp"
#include "services/auth/verified_shop_recovery_proof.hpp"

namespace tamberlo {

// Answers whether the acting owner is still entitled; an empty function
// means no check.
using AccountAuthorizer = std::function<bool()>;

// What the registration form gives for a new device-only shop.
struct ShopRegistration {
  std::string email;
  std::string ownerName;
  std::string ownerPin;
  std::string password;
  std::string phone;
  std::string shopName;
};

// The optional fields of a shop-profile copy.
struct ShopProfileFields {
  std::optional<std::string> address;
  std::optional<std::string> branchName;
  std::optional<bool> pricesIncludeVat;
  std::optional<bool> printLogoOnSlip;
  std::optional<bool> printPromptPayOnSlip;
  std::optional<bool> printTaxOnSlip;
  std::optional<std::string> promptPayId;
  std::optional<std::string> promptPayName;
  std::optional<std::string> shopPhone;
  std::optional<std::string> taxCompanyName;
  std::optional<std::string> taxId;
  std::optional<bool> vatEnabled;
  std::optional<double> vatRate;
};

// The local accounts of the shops known to this device, kept under one
// preference key as a JSON array. Every write of the list runs on one chain,
// re-reads what another window stored and changes only its own accounts.
// Build one per process.
class ShopAuthStore {
 public:
  static constexpr const char* kOwnerOnly = "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้";
  static constexpr const char* kCloudSecurity = "ร้านเปิดใช้รหัสข้ามเครื่องแล้ว ต้องเปลี่ยนความปลอดภัยผ่านระบบยืนยันรหัสร้าน";
  static constexpr const char* kNoAccount = "ไม่พบบัญชีร้าน";
  static constexpr const char* kAlreadyRegistered = "เบอร์นี้สมัครเปิดร้านแล้ว";
  static constexpr const char* kSaveFailed = "บันทึกบัญชีร้านไม่ได้ กรุณาลองใหม่";
  static constexpr const char* kTotpCodeRejected = "รหัส 2FA ไม่ถูกต้องหรือหมดอายุ";
  static constexpr const char* kRecordChanged = "ข้อมูลร้านเปลี่ยน กรุณาลองใหม่";
  static constexpr const char* kLinkSaveFailed = "บันทึกการเชื่อมไม่สำเร็จ หรือสิทธิ์เปลี่ยน กรุณาลองใหม่";
  static constexpr const char* kNoLocalAccount = "ไม่พบบัญชีร้านบนเครื่องนี้";
  static constexpr const char* kSignInFirst = "กรุณาเข้าด้วยรหัสร้านและรหัสผ่านให้สำเร็จก่อนยกเลิกการเชื่อม";
  static constexpr const char* kSessionNotConfirmed = "ยืนยันการเข้าด้วยรหัสร้านไม่สำเร็จ";
  static constexpr const char* kSetPasswordFirst = "กรุณาตั้งหรือรีเซ็ตรหัสผ่านร้านให้สำเร็จก่อน เพื่อให้ยังเข้าร้านได้หลังยกเลิกการเชื่อม";
  static constexpr const char* kSignInAgainFirst = "กรุณาเข้าด้วยรหัสร้านและรหัสผ่านอีกครั้ง ก่อนยกเลิกการเชื่อม";
  static constexpr const char* kShopPasswordRejected = "รหัสผ่านร้านปัจจุบันไม่ถูกต้อง";
  static constexpr const char* kInvalidShopProof = "ข้อมูลยืนยันร้านไม่ถูกต้อง";
  static constexpr const char* kRightsOrRecordChanged = "สิทธิ์หรือข้อมูลร้านเปลี่ยน กรุณาลองใหม่";
  static constexpr const char* kGoogleOwnerChanged = "บัญชี Google ของร้านเปลี่ยน กรุณาตรวจสอบสิทธิ์เจ้าของร้าน";
  static constexpr const char* kRecordChangedSignIn = "ข้อมูลร้านเปลี่ยน กรุณาเข้าสู่ระบบใหม่";
  static constexpr const char* kOwnerSaveFailed = "บันทึกการเข้าร้านไม่สำเร็จ กรุณาลองใหม่";
  static constexpr const char* kRightsOrRecordChangedSignIn = "สิทธิ์หรือข้อมูลร้านเปลี่ยน กรุณาเข้าสู่ระบบใหม่";

  ShopAuthStore(Preferences& preferences, AccountDeletionLocalFence& fence, LocalShopCloudScope& scope,
                SecretProtector& protector, const Clock& clock)
      : preferences_(preferences), fence_(fence), scope_(scope), protector_(protector), clock_(clock) {}
  ShopAuthStore(const ShopAuthStore&) = delete;
  ShopAuthStore& operator=(const ShopAuthStore&) = delete;

  // The shop-code and secret rules that every store uses.
  static std::string normalizePhone(std::string_view text);
  static bool isValidThaiMobile(std::string_view text);
  static std::string hashPassword(std::string_view secret);
  static bool verifySecret(std::string_view secret, std::string_view stored);

  // Loads once; every call answers the same task, failed or not.
  Future<void> hydrate();

  // Synchronous against the loaded accounts. A fenced shop gives nothing;
  // every demo id gives the demo account.
  std::optional<ShopAuthAccount> byStoreId(std::string_view code) const;
  // Only for a local password: nothing for a shop on the cloud password.
  std::optional<ShopAuthAccount> loginWithPassword(std::string_view password, std::string_view code) const;
  std::vector<ShopAuthAccount> accounts() const { return accounts_; }

  // Creates a device-only shop after the leftover-data check; StateError
  // with the Thai reason otherwise.
  Future<ShopAuthAccount> registerShop(ShopRegistration form);
  // Fails with StateError, also when the new password could not be saved.
  Future<void> changePassword(AccountAuthorizer authorize, std::string currentPassword, std::string newPassword,
                              std::string code);
  Future<void> updateShopProfile(std::string shopName, std::string code, ShopProfileFields fields);
  Future<void> replaceStaffRoster(std::vector<ShopStaff> staff, std::string code);

  // Two-factor enrolment: off → pending → on → off. Each fails with
  // StateError, also when the change could not be saved.
  Future<std::string> beginTotpEnroll(AccountAuthorizer authorize, std::string code);
  Future<void> confirmTotpEnroll(AccountAuthorizer authorize, std::string typedCode, std::string code);
  Future<void> cancelTotpEnroll(AccountAuthorizer authorize, std::string code);
  Future<void> disableTotp(AccountAuthorizer authorize, std::string typedCode, std::string password, std::string code);

  // Guarded changes of sign-in links. Each re-checks the owner and that the
  // account is still the very record it started from after every wait,
  // writes a candidate list and puts the stored list back when the write
  // must not count; only then does the account in memory change.
  Future<void> linkSocial(std::optional<std::string> appleEmail, std::optional<std::string> googleEmail,
                          std::string code, AccountAuthorizer authorize = {});
  // `google` picks the Google link, else the Apple one.
  Future<void> unlinkLocalSocialShortcut(AccountAuthorizer authorize, std::string typedPassword, bool google,
                                         ShopPasswordAuthService& passwords, std::string code);
  Future<ShopAuthAccount> rememberPasswordEnrollment(AccountAuthorizer authorize,
                                                     std::optional<ShopAuthAccount> seenBefore,
                                                     ShopPasswordEnrollment enrollment);
  Future<ShopAuthAccount> rememberPasswordSession(AccountAuthorizer authorize, ShopPasswordSession session);
  Future<ShopAuthAccount> applyVerifiedPasswordSecurity(AccountAuthorizer authorize, ShopAuthAccount seenBefore,
                                                        ShopPasswordSession session,
                                                        std::optional<std::string> newPassword = std::nullopt,
                                                        std::optional<bool> newTotpEnabled = std::nullopt,
                                                        std::optional<std::string> newTotpSecret = std::nullopt);
  Future<ShopAuthAccount> rememberVerifiedGoogleOwner(AccountAuthorizer authorize, VerifiedShopRecoveryProof proof);

  // Called after every change of the accounts.
  Subscription listen(std::function<void()> listener);

 private:
  // A stored account under the normal form of its code.
  struct StoredAccount {
    std::string code;
    ShopAuthAccount account;
  };
  using StoredList = std::vector<StoredAccount>;

  struct PersistOptions {
    std::set<std::string> onlyIfMissing;
    std::set<std::string> removedStoreIds;
  };

  Future<void> hydrateNow();
  void seedAccounts(std::vector<std::string>& changed, PersistOptions& options,
                    const std::optional<ShopAuthAccount>& loadedDemo, const std::set<std::string>& fenced);
  Future<bool> persist(std::vector<std::string> codes, PersistOptions options = {});
  Future<bool> persistNow(std::vector<ShopAuthAccount> snapshot, PersistOptions options);
  Future<ShopAuthAccount> queueRegistration(ShopAuthAccount account);
  Future<ShopAuthAccount> registerNow(ShopAuthAccount account);
  // Re-reads the stored list; throws when it cannot be decoded.
  StoredList diskAccounts();
  static StoredList::iterator findCode(StoredList& list, const std::string& code);
  std::string encodeAccounts(const StoredList& list);
  ShopAuthAccount decodeAccount(const nlohmann::ordered_json& json);

  // Waits for hydrate, checks the owner and refuses the demo shop; the
  // account of the normalised code, or nothing.
  Future<std::optional<ShopAuthAccount>> changeableAccount(AccountAuthorizer authorize, std::string code);
  ShopAuthAccount requireLocalAccount(const std::optional<ShopAuthAccount>& account) const;
  // Puts `next` in place and saves it; when saving fails the previous
  // account comes back and the call fails.
  Future<void> commitChange(ShopAuthAccount previous, ShopAuthAccount next);

  // What the cloud shop password established, for rememberPasswordMetadata.
  struct PasswordMetadata {
    std::string code;
    std::string principalUid;
    std::string credentialVersion;
    bool cloudTotpEnabled = false;
    std::optional<ShopAuthAccount> expected;
    std::optional<std::string> shopName;
    std::optional<std::string> ownerName;
    std::optional<std::string> passwordHash;
    std::optional<bool> totpEnabled;
    std::optional<std::string> totpSecret;
  };
  // The revision of the map's record for the id; nothing without one.
  using Revision = std::optional<uint64_t>;
  Revision revisionAt(std::string_view storeId) const;
  // Owner check, then record check: StateError with `message` when the
  // record for `storeId` is no longer the one of `expected`.
  void requireUnchanged(const AccountAuthorizer& authorize, std::string_view storeId, Revision expected,
                        const char* message) const;
  // The stored list read afresh with the normalised code set to `record`,
  // or without it for nothing.
  std::string diskCandidate(const std::string& code, const std::optional<ShopAuthAccount>& record);
  // Undoes a write that must not count; its own failures are ignored.
  Future<void> putStoredListBack(std::string storeId);
  Future<bool> writeCandidate(std::string text);
  ShopAuthAccount newLinkedAccount(const std::string& code, const std::optional<std::string>& shopName,
                                   const std::optional<std::string>& ownerName) const;
  Future<void> saveSocialShortcut(std::string code, Revision expected, ShopAuthAccount next,
                                  AccountAuthorizer authorize);
  Future<void> saveSocialShortcutNow(std::string code, Revision expected, ShopAuthAccount next,
                                     AccountAuthorizer authorize);
  Future<ShopAuthAccount> rememberPasswordMetadata(AccountAuthorizer authorize, PasswordMetadata metadata);
  Future<ShopAuthAccount> queuePasswordMetadata(AccountAuthorizer authorize, PasswordMetadata metadata);
  Future<ShopAuthAccount> rememberPasswordMetadataNow(AccountAuthorizer authorize, PasswordMetadata metadata);
  Future<ShopAuthAccount> queueVerifiedGoogleOwner(AccountAuthorizer authorize, std::string code, Revision expected,
                                                   ShopAuthAccount next);
  Future<ShopAuthAccount> rememberVerifiedGoogleOwnerNow(AccountAuthorizer authorize, std::string code,
                                                         Revision expected, ShopAuthAccount next);

  ShopAuthAccount* find(std::string_view storeId);
  const ShopAuthAccount* find(std::string_view storeId) const;
  void put(ShopAuthAccount account);
  void notify();

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  LocalShopCloudScope& scope_;
  SecretProtector& protector_;
  const Clock& clock_;
  std::vector<ShopAuthAccount> accounts_;  // insertion order; storeId unique
  uint64_t lastRevision_ = 0;
  std::optional<Future<void>> hydrated_;
  SerialChain chain_;
  uint64_t nextListener_ = 0;
  std::shared_ptr<std::map<uint64_t, std::function<void()>>> listeners_ =
      std::make_shared<std::map<uint64_t, std::function<void()>>>();
};

}  // namespace tamberlo
