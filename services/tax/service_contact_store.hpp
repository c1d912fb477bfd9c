#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/counter_services/service_contact.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

// The counter services' returning customers, per shop and service kind,
// newest save first; each shop keeps its 200 most recently saved.
class ServiceContactStore : public ListStore<ServiceContact> {
 public:
  static constexpr size_t kCapPerShop = 200;
  static constexpr const char* kNoShop = "ยังไม่ได้เข้าสู่ระบบร้าน";
  static constexpr const char* kCloudEmpty = "ยังไม่มีผู้ติดต่อบริการบนคลาวด์";

  // `writes` orders the local writes of every service-contact store; tests
  // give each world its own.
  ServiceContactStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                      const Clock& clock, Logger& logger, SerialChain& writes = processWrites());
  static SerialChain& processWrites();

  // Every contact of every shop, newest first.
  const std::vector<ServiceContact>& all() const { return items(); }
  // The shop's contacts, of the kind when one is given.
  std::vector<ServiceContact> forStore(const std::string& storeId,
                                       std::optional<ShopServiceKind> kind = std::nullopt) const;
  // With a shop, the contact under (shop, id); without, the one contact of
  // that id on the device, none when two shops hold it.
  std::optional<ServiceContact> byId(const std::string& id, std::optional<std::string> storeId = std::nullopt) const;
  std::vector<ServiceContact> search(const std::string& storeId, const std::string& query,
                                     std::optional<ShopServiceKind> kind = std::nullopt) const;

  // Merges a served customer into the shop's contact of the same kind with
  // the same phone, bill reference, account (at the same bank) or, without
  // phone and bill reference, name; else adds one. A contact with nothing
  // worth keeping (a bank name alone) comes back as given, nothing stored.
  // StateError "ไม่พบรหัสร้าน" for a contact without a shop.
  Future<ServiceContact> remember(ServiceContact contact);
  // The page's save: the contact cleaned and stamped now.
  Future<ServiceContact> upsert(ServiceContact contact);
  Future<void> remove(std::string id, std::optional<std::string> storeId = std::nullopt);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);
  const ShopCloudSyncResult& lastPull() const { return lastPull_; }

 protected:
  void applyShopRules(const std::string& shop) override { trimShop(shop, kCapPerShop); }
  Future<void> persistPulled(std::string shop) override { return persistLocalOnly(std::move(shop)); }

 private:
  // Local write failures are debug lines, but for a missing shop.
  Future<void> persistLocalOnly(std::string shop);
  Future<void> store(ServiceContact contact);
  static std::string newId();

  Logger& logger_;
  ShopCloudSyncResult lastPull_{.ok = true};
};

}  // namespace tamberlo
