/*
 * Drives a shop's purchase tax store through saving, restarting, deleting, refreshing and merging,
 * and checks the outcome in the store and in the shop's cloud document. Each test opens its stores
 * on the fixture's world, whose loop moves only when a test settles or advances it, so timed work
 * such as a push waits for that step. Devices a and b keep separate preferences but reach the same
 * documents, which is how one comes to see the other's entries. Faults set on a device's cloud
 * client stand in for a lost or slow connection.
 */
#include "services/tax/purchase_tax_store.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "services/tax/purchase_tax_csv.hpp"
#include "services/tax/purchase_tax_entries.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
constexpr const char* kTaxShop = "0812223333";
// Ends in the same code as kTaxShop; change the two together, or the document checks read another
// shop's path.
constexpr const char* kTaxPath = "shopPurchaseTaxs/0812223333";

// The day is the part of the date a test can vary, because items() lists the newest invoice date
// first.
PurchaseTaxEntry taxEntry(const std::string& id, const std::string& supplier, int day = 5) {
  PurchaseTaxEntry e;
  e.id = id;
  e.storeId = kTaxShop;
  e.invoiceDate = DateTime::local(2026, 3, day);
  e.supplierName = supplier;
  e.amountExVat = 100;
  e.vatAmount = 7;
  return e;
}

std::vector<std::string> suppliers(const PurchaseTaxStore& store) {
  std::vector<std::string> out;
  for (const auto& e : store.items()) out.push_back(e.supplierName);
  return out;
}

// Hydrates the store before the constructor returns, so a test starts from loaded data. Building a
// second TaxDevice on the same StoreDevice acts as a restart: a new store over the same
// preferences.
struct TaxDevice {
  TaxDevice(testing::StoreWorld& world, testing::StoreDevice& device, const std::string& shop = kTaxShop)
      : store(std::make_unique<PurchaseTaxStore>(
            shop, device.cloud,
            EntryStoreServices{device.preferences, device.fence, world.loop, world.clock, device.logger})) {
    world.settle(store->hydrate());
  }
  std::unique_ptr<PurchaseTaxStore> store;
};

class PurchaseTaxStoreTest : public ::testing::Test {
 protected:
  // Moves timers on by one second, whereas world_.settle() waits for one given future.
  void settle() { world_.loop.advance(milliseconds(1000)); }
  testing::StoreWorld world_;
};

TEST_F(PurchaseTaxStoreTest, AnEntrySavedOfflineSurvivesARestartAndLeavesOnTheTick) {
  world_.a.client.faults().setOffline(true);
  {
    TaxDevice a(world_, world_.a);
    world_.settle(a.store->upsert(taxEntry("pt_1", "ร้าน ก")));
    settle();
    EXPECT_EQ(a.store->pendingCount(), 1u);
    ASSERT_TRUE(a.store->error());
    // With a start position of 0, rfind can match only at the front, so a result of 0 means the
    // text begins with this prefix.
    EXPECT_EQ(a.store->error()->rfind("ภาษีซื้อยังไม่ซิงค์ · ", 0), 0u);
    EXPECT_NE(a.store->error()->find(" · เก็บไว้ในเครื่องและจะลองใหม่"), std::string::npos);
  }
  // The first store is gone at the end of the scope and the cloud is still offline, so this entry
  // can come only from the device's preferences.
  TaxDevice again(world_, world_.a);
  EXPECT_EQ(again.store->pendingCount(), 1u);
  EXPECT_EQ(suppliers(*again.store), (std::vector<std::string>{"ร้าน ก"}));
  world_.a.client.faults().setOffline(false);
  // No call is made on the store here; the periodic sync has to pick up the pending entry by
  // itself.
  world_.loop.advance(EntryStore::kSyncInterval);
  settle();
  EXPECT_EQ(again.store->pendingCount(), 0u);
  EXPECT_EQ(again.store->error(), std::nullopt);
  auto doc = world_.document(kTaxPath);
  EXPECT_EQ(doc["schema"], "purchaseTaxes_v1");
  EXPECT_EQ(doc["entries"]["pt_1"]["purchaseTax"]["supplierName"], "ร้าน ก");
  EXPECT_EQ(doc["updatedAt"].get<std::string>().back(), 'Z') << "UTC";
}

TEST_F(PurchaseTaxStoreTest, AnEditDuringAPushGoesInTheSameSync) {
  TaxDevice a(world_, world_.a);
  settle();
  world_.a.client.faults().setDelay(milliseconds(200));
  auto first = a.store->upsert(taxEntry("pt_1", "ก่อน"));
  // With 200 ms of delay on the cloud, 50 ms leaves the first push open when the edit arrives.
  world_.loop.advance(milliseconds(50));
  // Gives the second edit a later time than the first, so the two versions of pt_1 can be ordered.
  world_.clock.advance(std::chrono::seconds(1));
  auto second = a.store->upsert(taxEntry("pt_1", "หลัง"));
  world_.loop.advance(milliseconds(3000));
  ASSERT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(a.store->pendingCount(), 0u);
  EXPECT_EQ(world_.document(kTaxPath)["entries"]["pt_1"]["purchaseTax"]["supplierName"], "หลัง");
}

TEST_F(PurchaseTaxStoreTest, ADeletionLeavesItemsAndTheCsvOfASecondDevice) {
  TaxDevice a(world_, world_.a);
  TaxDevice b(world_, world_.b);
  // Saved oldest invoice first (day 3, then day 9), so the expected order below can't be mere
  // insertion order.
  world_.settle(a.store->upsert(taxEntry("pt_1", "เก่า", 3)));
  world_.settle(a.store->upsert(taxEntry("pt_2", "ใหม่", 9)));
  settle();
  EXPECT_EQ(suppliers(*b.store), (std::vector<std::string>{"ใหม่", "เก่า"})) << "newest invoice date first";
  world_.settle(a.store->remove("pt_2"));
  settle();
  EXPECT_EQ(suppliers(*b.store), (std::vector<std::string>{"เก่า"}));
  const auto csv = PurchaseTaxCsv::exportEntries(b.store->items());
  EXPECT_EQ(csv.find("ใหม่"), std::string::npos);
  EXPECT_NE(csv.find("เก่า"), std::string::npos);
}

TEST_F(PurchaseTaxStoreTest, RefusalsAndTexts) {
  TaxDevice a(world_, world_.a);
  PurchaseTaxEntry foreign = taxEntry("pt_x", "ก");
  foreign.storeId = "0898887777";
  auto refused = a.store->upsert(foreign);
  world_.loop.runUntilIdle();
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(errorText(refused.exception()), "ภาษีซื้อไม่ใช่ร้านนี้");

  // A store opened with an empty shop code refuses even an entry that names a shop, with the same
  // text as for a foreign entry.
  TaxDevice none(world_, world_.a, "");
  auto noShop = none.store->upsert(taxEntry("pt_y", "ก"));
  world_.loop.runUntilIdle();
  ASSERT_TRUE(noShop.hasError());
  EXPECT_EQ(errorText(noShop.exception()), "ภาษีซื้อไม่ใช่ร้านนี้");

  world_.a.client.faults().setOffline(true);
  auto refresh = a.store->refresh();
  world_.settle(Future<void>::done());
  testing::advanceWithWorkers(world_.loop, milliseconds(1000), 60, [&refresh] { return refresh.isDone(); });
  ASSERT_TRUE(refresh.hasError());
  const std::string text = errorText(refresh.exception());
  EXPECT_EQ(text.rfind("ภาษีซื้อ · ", 0), 0u) << text;
  EXPECT_NE(text.find(" · ข้อมูลในเครื่องยังอยู่"), std::string::npos) << text;
  EXPECT_TRUE(world_.a.logger.contains("purchaseTax.refresh: "));
}

TEST_F(PurchaseTaxStoreTest, SyncErrorsNameTheDeviceOrTheCloud) {
  struct Case {
    const char* error;
    const char* text;
  };
  // A failed save on the device is told by the error's text: three unlike wordings lead to one
  // message about local storage. An error that matches none of them, such as "deadline" below,
  // gets the cloud sync's own message.
  const Case cases[] = {
      {"QuotaExceededError", "พื้นที่เก็บข้อมูลเว็บเต็มหรือบันทึกในเครื่องไม่ได้"},
      {"setString refused", "พื้นที่เก็บข้อมูลเว็บเต็มหรือบันทึกในเครื่องไม่ได้"},
      {"บันทึกภาษีซื้อในเครื่องไม่สำเร็จ", "พื้นที่เก็บข้อมูลเว็บเต็มหรือบันทึกในเครื่องไม่ได้"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(purchaseTaxSyncError(std::make_exception_ptr(std::runtime_error(c.error))), c.text) << c.error;
  }
  const auto cloud = std::make_exception_ptr(std::runtime_error("deadline"));
  EXPECT_EQ(purchaseTaxSyncError(cloud), ShopCloudSync::cloudErrorMessage(cloud));
}

TEST_F(PurchaseTaxStoreTest, AnUnreadableCloudEntryIsSkippedNotTheMerge) {
  TaxDevice a(world_, world_.a);
  world_.settle(a.store->upsert(taxEntry("pt_1", "ดี")));
  settle();
  Json doc = world_.document(kTaxPath);
  // The wrapper around pt_bad is in order and names the right shop; what can't be read is the
  // payload, whose invoice date is no date.
  doc["entries"]["pt_bad"] = {
      {"id", "pt_bad"},
      {"storeId", kTaxShop},
      {"deleted", false},
      {"revision", "5"},
      {"purchaseTax", {{"id", "pt_bad"}, {"storeId", kTaxShop}, {"invoiceDate", "not a date"}}}};
  doc["entries"]["pt_2"] = {{"id", "pt_2"},
                            {"storeId", kTaxShop},
                            {"deleted", false},
                            {"revision", "6"},
                            {"purchaseTax", taxEntry("pt_2", "อีกราย").toJson()}};
  // Written straight to the cloud with no refresh() after it, so the store must learn of the
  // change by itself during settle().
  world_.putDocument(kTaxPath, doc);
  settle();
  // Both entries carry the default day 5, so the invoice date doesn't decide the order here.
  EXPECT_EQ(suppliers(*a.store), (std::vector<std::string>{"ดี", "อีกราย"}));
  // The error is set although pt_2 was merged: a skipped entry is reported, not passed over in
  // silence.
  EXPECT_EQ(a.store->error(), "ข้อมูลภาษีซื้อจากคลาวด์อ่านไม่ได้ · เก็บข้อมูลในเครื่องไว้");
}

}  // namespace
}  // namespace tamberlo
