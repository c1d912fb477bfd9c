/*
 * Sets up the generic entry list store for purchase tax with a shared configuration, its cloud
 * document and the order of the live list. What is defined here is how errors become messages and
 * how two entries compare; the rest of the store's behaviour comes from the base class.
 */
#include "services/tax/purchase_tax_store.hpp"

#include "core/pref_keys.hpp"
#include "services/tax/firestore_purchase_tax_cloud.hpp"
#include "services/tax/purchase_tax_entries.hpp"

namespace tamberlo {

// Built once on first use and shared by the stores of all shops, so it must hold nothing that
// belongs to one shop. Being static, it can be called while the base is still being constructed.
const EntryStoreConfig& PurchaseTaxStore::config() {
  static const EntryStoreConfig config{
      .keyPrefix = std::string(pref_keys::kPurchaseTaxesPrefix),
      .kind = purchaseTaxEntryKind(),
      .texts = {.wrongShop = "ภาษีซื้อไม่ใช่ร้านนี้",
                .notReady = "ภาษีซื้อยังไม่พร้อม",
                .readFailure = "อ่านภาษีซื้อในเครื่องไม่สำเร็จ · เก็บข้อมูลเดิมไว้",
                .unreadableCloud = "ข้อมูลภาษีซื้อจากคลาวด์อ่านไม่ได้ · เก็บข้อมูลในเครื่องไว้",
                .watchFailure = "รับภาษีซื้อจากคลาวด์ไม่สำเร็จ",
                .localWrite = "บันทึกภาษีซื้อในเครื่องไม่สำเร็จ",
                .localWriteRefused = "บันทึกข้อมูลในเครื่องไม่สำเร็จ"},
      .refreshLogPrefix = "purchaseTax.refresh: ",
      .notSyncedOf =
          [](std::exception_ptr error) {
            return "ภาษีซื้อยังไม่ซิงค์ · " + purchaseTaxSyncError(error) + " · เก็บไว้ในเครื่องและจะลองใหม่";
          },
      .refreshFailureOf =
          [](std::exception_ptr error) { return "ภาษีซื้อ · " + purchaseTaxSyncError(error) + " · ข้อมูลในเครื่องยังอยู่"; }};
  return config;
}

// The comparator asks whether b's date is before a's, which puts an invoice of 5 March ahead of
// one of 1 March.
PurchaseTaxStore::PurchaseTaxStore(std::string storeId, StoreCloud cloud, EntryStoreServices services)
    : EntryListStore(
          std::move(storeId), config(), std::make_shared<FirestorePurchaseTaxCloud>(cloud), services,
          [](const PurchaseTaxEntry& a, const PurchaseTaxEntry& b) { return b.invoiceDate.isBefore(a.invoiceDate); }) {}

}  // namespace tamberlo
