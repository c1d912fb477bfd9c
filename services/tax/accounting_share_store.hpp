#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cloud/cloud_retry.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "domain/models/accounting/accounting_share.hpp"
#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "services/tax/accounting_share_seal.hpp"

namespace tamberlo {

// What a new share is made from.
struct AccountingShareRequest {
  std::string storeId;
  std::string shopName;
  std::string taxId;
  std::string password;
  DateTime sendAt;
  DateTime expiresAt;
  // Both ends included.
  DateTime periodFrom;
  DateTime periodTo;
  bool includeSalesTax = true;
  bool includePurchaseTax = true;
  std::string note;
  std::vector<SaleRow> sales;
  std::vector<PurchaseTaxEntry> purchases;
  // The share whose period this one adds purchase-tax documents to.
  std::optional<AccountingShare> supplementOf;
};

// What the share store reaches of the cloud.
struct AccountingShareCloud {
  CloudDocuments& documents;
  CloudRetry& retry;
  LocalShopCloudScope& scope;
  // Whether a cloud client exists on this device.
  std::function<bool()> appExists;
};

// The accounting shares of every shop on the device, each published as its
// own cloud document by token. Texts are sealed under the share's password;
// the password itself is kept nowhere. Nothing deletes a share: a revoked
// one stays listed, its texts emptied, here and in the cloud.
class AccountingShareStore {
 public:
  static constexpr const char* kPasswordTooShort = "รหัสผ่านลิงก์ต้องมีอย่างน้อย 4 ตัวอักษ";
  static constexpr const char* kExpiryNotAfterSend = "วันหมดอายุต้องหลังวันเริ่มส่งข้อมูล";
  static constexpr const char* kWrongSupplement = "เอกสารเพิ่มเติมต้องเป็นร้านและรอบข้อมูลเดิม";
  static constexpr const char* kNothingNew = "ไม่มีเอกสารภาษีซื้อเพิ่มเติมที่ยังไม่เคยส่งในรอบนี้";
  static constexpr const char* kBadPack = "ไฟล์แชร์ไม่ถูกต้อง";
  static constexpr const char* kSyncFailed = "ซิงค์ไม่สำเร็จ — กดปุ่มซิงค์เพื่อลองใหม่";
  static constexpr const char* kRevokeNotPublished = "ลบลิงก์บนคลาวด์ไม่สำเร็จ — กรุณาซิงค์อีกครั้ง";
  static constexpr const char* kPublishFailed = "ส่งข้อมูลไม่สำเร็จ กรุณาลองซิงค์อีกครั้ง";

  // `iterations` of the password's key derivation; tests lower it.
  AccountingShareStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                       const Clock& clock, Logger& logger, AccountingShareCloud cloud,
                       uint32_t iterations = AccountingShareSeal::kIterations);
  ~AccountingShareStore();
  AccountingShareStore(const AccountingShareStore&) = delete;
  AccountingShareStore& operator=(const AccountingShareStore&) = delete;

  // Reads the device's list once; every call answers the same future.
  Future<void> hydrate();
  bool hydrated() const { return hydrated_; }
  bool syncing() const { return syncing_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const std::optional<DateTime>& lastSyncAt() const { return lastSyncAt_; }
  bool cloudAvailable() const { return cloud_.appExists(); }

  // The shop's shares, newest createdAt first.
  std::vector<AccountingShare> forStore(const std::string& storeId) const;
  std::optional<AccountingShare> byToken(const std::string& token) const;

  // The refusals are StateErrors with the texts above (or the device-only
  // and demo shops' own). The texts are built and sealed off the loop.
  Future<AccountingShare> create(AccountingShareRequest request);
  Future<void> revoke(std::string token);
  // One at a time; a second call while one runs returns at once.
  Future<void> syncStore(std::string storeId);
  // Never fails: a share or none.
  Future<std::optional<AccountingShare>> fetchForViewer(std::string token);
  Future<void> importSharePack(AccountingShare share);

  // The opened texts, derived and opened off the loop; none for a wrong
  // password.
  Future<std::optional<AccountingShareTexts>> unlock(AccountingShare share, std::string password);
  // The same check on the calling thread; slow.
  static bool verifyPassword(const AccountingShare& share, const std::string& password);
  // The web back office's address of the share's public page.
  static std::string publicUrl(const std::string& token);

  // After every change of shares, the sync state or the last error.
  Subscription listen(std::function<void()> listener);

 private:
  Future<void> load();
  using SharedShare = std::shared_ptr<const AccountingShare>;
  void put(const AccountingShare& share) { put(std::make_shared<const AccountingShare>(share)); }
  // Shared, never copied on the loop: sealed texts run to megabytes.
  void put(SharedShare share);
  // Writes each share under its own key; false when storage refused.
  Future<bool> persistShares(std::vector<std::string> tokens);
  Future<void> moveFormerShares(std::vector<std::string> tokens);
  // `staleParts`: part documents an earlier version of the share used,
  // removed after the new version is written.
  Future<bool> publishCloud(SharedShare share, size_t staleParts = 0);
  Future<void> writeCloud(SharedShare share, size_t staleParts);
  Future<nlohmann::ordered_json> readParts(nlohmann::ordered_json shareDocument);
  Future<void> syncNow(std::string storeId);
  void notify();

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
  const Clock& clock_;
  Logger& logger_;
  AccountingShareCloud cloud_;
  uint32_t iterations_;
  // By token, in insertion order.
  std::vector<std::string> order_;
  std::map<std::string, SharedShare> shares_;
  bool hydrated_ = false;
  bool syncing_ = false;
  std::optional<std::string> lastError_;
  std::optional<DateTime> lastSyncAt_;
  std::optional<Future<void>> hydration_;
  StateHolder<uint64_t> changes_{0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
