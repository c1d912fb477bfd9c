/*
 * Sets up the generic entry list store for promotions. It supplies the device key prefix, the
 * entry kind, the messages for the user, a cloud document of its own and the order of the rules by
 * name; the store's behaviour comes from the base class.
 */
#include "services/promo/promotion_store.hpp"

#include "core/pref_keys.hpp"
#include "services/promo/firestore_promotion_cloud.hpp"
#include "services/promo/promotion_entries.hpp"

namespace tamberlo {

// Built on the first call and shared by all promotion stores, so the returned reference stays
// valid as they come and go.
const EntryStoreConfig& PromotionStore::config() {
  static const EntryStoreConfig config{.keyPrefix = std::string(pref_keys::kPromotionsPrefix),
                                       .kind = promotionEntryKind(),
                                       .texts = {.wrongShop = "โปรโมชั่นไม่ใช่ร้านนี้",
                                                 .notReady = "โปรโมชั่นยังไม่พร้อม",
                                                 .readFailure = "อ่านโปรโมชั่นในเครื่องไม่สำเร็จ · เก็บข้อมูลเดิมไว้",
                                                 .notSynced = "โปรโมชั่นยังไม่ซิงค์ เก็บไว้ในเครื่องและจะลองใหม่",
                                                 .refreshFailure = "โหลดโปรโมชั่นจากคลาวด์ไม่สำเร็จ · ข้อมูลในเครื่องยังอยู่",
                                                 .unreadableCloud = "ข้อมูลโปรโมชั่นจากคลาวด์อ่านไม่ได้ · เก็บข้อมูลในเครื่องไว้",
                                                 .watchFailure = "รับโปรโมชั่นจากคลาวด์ไม่สำเร็จ",
                                                 .localWrite = "บันทึกโปรโมชั่นในเครื่องไม่สำเร็จ"},
                                       .logsRefreshFailure = false};
  return config;
}

// config() is static because it is called for the base class's arguments, before this object
// exists. Byte order puts capitals before small letters: "Zebra" comes before "apple".
PromotionStore::PromotionStore(std::string storeId, StoreCloud cloud, EntryStoreServices services)
    : EntryListStore(std::move(storeId), config(), std::make_shared<FirestorePromotionCloud>(cloud), services,
                     // Byte order of UTF-8 is code-point order: no locale collation.
                     [](const Promotion& a, const Promotion& b) { return a.name < b.name; }) {}

}  // namespace tamberlo
