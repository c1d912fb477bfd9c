#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/accounting/tax_buyer.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

// The same three fields as every list pull's result.
using TaxBuyerCloudSyncResult = ShopCloudSyncResult;

// What the buyer form saves; the tax id may carry dashes or blanks.
struct TaxBuyerForm {
  std::string storeId;
  std::string taxId;
  std::string name;
  std::string address;
  std::string branch;
  std::string phone;
  std::string note;
};

// The buyer of one past tax-invoice sale.
struct TaxInvoiceSaleBuyer {
  std::optional<std::string> buyerName;
  std::optional<std::string> buyerTaxId;
  std::optional<std::string> buyerAddress;
};

// The shops' address book of tax-invoice buyers, newest update first. The
// tax id is a buyer's identity within its shop: no two buyers of a shop
// share a non-empty one after any write or pull (the newest stays).
class TaxBuyerStore : public ListStore<TaxBuyer> {
 public:
  static constexpr const char* kNeedsTaxId = "ต้องระบุเลขประจำตัวผู้เสียภาษี";
  static constexpr const char* kNeedsName = "ต้องระบุชื่อผู้ซื้อ / บริษัท";
  static constexpr const char* kNoShop = "ไม่พบรหัสร้าน";
  static constexpr const char* kCloudEmpty = "คลาวด์ยังไม่มีผู้ขอใบกำกับ — เพิ่มที่เครื่องใดเครื่องหนึ่งก่อน";

  // `writes` orders the local writes of every tax-buyer store; tests give
  // each world its own.
  TaxBuyerStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync, const Clock& clock,
                Logger& logger, SerialChain& writes = processWrites());
  static SerialChain& processWrites();

  // Every buyer of every shop, newest first.
  const std::vector<TaxBuyer>& all() const { return items(); }
  // With a shop, the buyer under (shop, id); without, the one buyer of that
  // id on the device, none when two shops hold it.
  std::optional<TaxBuyer> byId(const std::string& id, std::optional<std::string> storeId = std::nullopt) const;
  // The shop's newest buyer with the digits of taxId; none for no digits.
  std::optional<TaxBuyer> byTaxId(const std::string& storeId, const std::string& taxId) const;
  std::vector<TaxBuyer> search(const std::string& storeId, const std::string& query) const;

  // The buyer now stored under its key, or the given one when a newer buyer
  // of its tax id replaced it. Local write and push failures are debug lines.
  Future<TaxBuyer> upsert(TaxBuyer buyer);
  Future<void> remove(std::string id, std::optional<std::string> storeId = std::nullopt);
  // The form's save: StateError kNeedsTaxId or kNeedsName, nothing stored.
  Future<TaxBuyer> saveForStore(TaxBuyerForm form);
  // The number of buyers added from sales with at least 10 tax-id digits
  // and a name; a known buyer without an address gets the sale's.
  Future<int> importFromSales(std::vector<TaxInvoiceSaleBuyer> records, std::string storeId);
  // A failed local write fails the pull.
  Future<TaxBuyerCloudSyncResult> pullFromCloud(std::string storeId);
  const TaxBuyerCloudSyncResult& lastPull() const { return lastPull_; }

 protected:
  // A pulled buyer without a tax id is dropped.
  void applyShopRules(const std::string& shop) override;
  Future<void> persistPulled(std::string shop) override { return persistShopLocal(std::move(shop)); }

 private:
  // Keeps the newest buyer of each non-empty tax id of the shop.
  bool collapseDuplicateTaxIds(const std::string& shop);
  Future<void> persist(std::string shop);
  static std::string newId();

  Logger& logger_;
  TaxBuyerCloudSyncResult lastPull_{.ok = true};
};

}  // namespace tamberlo
