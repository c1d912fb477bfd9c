#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/storage/serial_chain.hpp"
#include "domain/models/staff/shop_staff.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/staff/staff_cloud_sync_result.hpp"
#include "services/staff/staff_key.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// The staff rosters of every shop used on this device, keyed by (shop,
// staff id) in insertion order. Edits and deletions not yet pushed survive
// restarts and win over the cloud, tombstones win over everything; after
// every local write a shop's roster is mirrored into its sign-in account.
// Reads answer from memory at once and do not wait for the hydration.
class StaffStore {
 public:
  using AccountStoreReader = std::function<ShopAuthStore*()>;

  static constexpr const char* kDemoLocked = "บัญชีพนักงานร้านเดโม่ใช้ PIN 7052 คงที่ ไม่สามารถแก้ไขได้";
  static constexpr const char* kDemoUndeletable = "ไม่สามารถลบบัญชีพนักงานร้านเดโม่ได้";
  static constexpr const char* kLastOwner = "ลบเจ้าของร้านคนสุดท้ายไม่ได้ — ปิดการใช้งานแทน";
  static constexpr const char* kNoShopRelogin = "ไม่พบรหัสร้าน — ออกแล้วเข้าสู่ระบบใหม่";
  static constexpr const char* kNoShop = "ไม่พบรหัสร้าน";

  // Without a cloud, pushes do nothing and pulls answer that the cloud is
  // not ready.
  StaffStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler, const Clock& clock,
             Logger& logger, AccountStoreReader accounts, std::optional<StoreCloud> cloud);
  StaffStore(const StaffStore&) = delete;
  StaffStore& operator=(const StaffStore&) = delete;

  // Loads once, on the next turn of the loop; later calls answer the same
  // future.
  Future<void> hydrate();
  bool loaded() const { return loaded_; }
  uint64_t revision() const { return revision_.value(); }
  const StaffCloudSyncResult& lastSyncResult() const { return lastSync_; }

  // By role (owner, admin, cashier), then by name in lower case.
  std::vector<ShopStaff> all() const;
  std::vector<ShopStaff> forStore(const std::string& storeId) const;
  std::vector<ShopStaff> activeForStore(const std::string& storeId) const;
  // Without a shop: the only row of that id in any shop.
  std::optional<ShopStaff> byId(const std::string& staffId, const std::optional<std::string>& storeId = {}) const;
  bool containsId(const std::string& staffId) const;
  bool hasKnownRoster(const std::string& storeId) const;
  // The active row of that shop whose PIN hash accepts the trimmed PIN.
  std::optional<ShopStaff> verifyPin(const std::string& pin, const std::string& staffId,
                                     const std::string& storeId) const;

  Future<void> reloadForLogin(std::string storeId);
  Future<StaffCloudSyncResult> reloadForSync(std::string storeId);
  Future<void> importRosterFromAuth(std::string storeId);
  Future<bool> collapseDuplicateOwners(std::string storeId, std::optional<std::string> preferName = {});
  Future<ShopStaff> ensureOwner(std::string name, std::string pin, std::string storeId);
  // A new owner comes only from ensureOwner: an owner asked for is an admin.
  Future<ShopStaff> create(std::string code, std::string name, std::optional<StaffPermissionSet> permissions,
                           std::string pin, StaffRole role, std::string storeId);
  Future<ShopStaff> upsert(ShopStaff row);
  Future<void> updatePin(std::string staffId, std::string pin, std::string storeId);
  Future<void> remove(std::string staffId, std::string storeId);

  Future<StaffCloudSyncResult> pullFromCloud(std::string storeId);

  // Called after every change.
  Subscription listen(std::function<void()> listener);

 private:
  struct Row {
    StaffKey key;
    ShopStaff staff;
  };

  Future<void> load();
  const ShopStaff* at(const StaffKey& key) const;
  void put(const ShopStaff& row);
  void erase(const StaffKey& key);
  std::vector<StaffKey> keysOf(const std::string& shop, const std::set<StaffKey>& keys) const;
  std::vector<ShopStaff> storedRows() const;
  void takeStoredRows(bool replace);
  void restoreDemoRoster(const std::string& demoId);
  void bump();
  std::string newStaffId() const;

  Future<void> persistShop(std::string shop, std::vector<std::string> deletedIds = {});
  Future<void> writeLocal(std::string shop);
  void mirror(const std::string& shop);
  Future<void> pushShop(std::string shop, std::vector<std::string> deletedIds = {}, bool throwOnFailure = false);
  Future<void> pushNow(std::string shop, std::vector<ShopStaff> snapshot, std::set<std::string> dirtyIds,
                       std::set<std::string> deletions);
  Future<StaffCloudSyncResult> pullNow(std::string shop);
  StaffCloudSyncResult keep(StaffCloudSyncResult result);

  bool cloudExists() const { return cloud_ && cloud_->appExists(); }

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
  const Clock& clock_;
  Logger& logger_;
  std::optional<StoreCloud> cloud_;
  AccountStoreReader accounts_;
  std::vector<Row> rows_;
  std::set<StaffKey> dirty_;
  std::set<StaffKey> deleted_;
  std::set<std::string> known_;
  bool loaded_ = false;
  StaffCloudSyncResult lastSync_;
  std::optional<Future<void>> hydration_;
  StateHolder<uint64_t> revision_{0};
};

// The cloud error message of a staff pull, by the failure's text.
std::string staffPullErrorMessage(const std::string& errorText);

}  // namespace tamberlo
