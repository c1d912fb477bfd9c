/*
 * Runs the product patch store on two devices that share one cloud document, then checks the merge
 * functions on their own. An edit goes first into the device's preferences, as part of one text
 * per shop, and a push or pull merges that set with the cloud's. The tests follow patches along
 * this path and look at both ends through local and cloudPatch. Deletion decides a merge first,
 * then the time of the edit, while shared stock follows its adjustment id.
 */
#include "services/catalog/patches/shop_product_patch_store.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/patches/product_patch_merge.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::StoreDevice;
using testing::StoreWorld;

constexpr const char* kPatchShop = "0891112222";
constexpr const char* kPatchDoc = "shopProductPatches/0891112222";

// The default time is fixed, so two patches made here tie on updatedAt unless a test passes
// another time.
Product patchProduct(std::string id, std::string name, double stock = 0,
                     std::string updatedAt = "2026-03-10T02:00:00Z") {
  Product p;
  p.id = std::move(id);
  p.storeId = kPatchShop;
  p.name = std::move(name);
  p.stock = stock;
  p.updatedAt = DateTime::parse(updatedAt);
  return p;
}

// A device's patch store over its own preferences and the world's cloud.
struct PatchDevice {
  explicit PatchDevice(StoreDevice& device)
      : device(device),
        durable(device.preferences, device.fence),
        store(device.till.services(), durable, device.preferences) {}
  // Members are initialised in this order, and the store is handed durable, so durable has to
  // stand before it.
  StoreDevice& device;
  DurableTextStore durable;
  ShopProductPatchStore store;
};

class ShopProductPatchStoreTest : public ::testing::Test {
 protected:
  // Decoding runs on a worker thread: wait for it as well as for the loop.
  template <class T>
  T settle(Future<T> future) {
    if (!testing::advanceUntilDone(world.loop, future)) throw std::logic_error("future still pending");
    return future.get();
  }
  ProductPatchSet local(PatchDevice& d) { return settle(d.store.loadAll(kPatchShop)); }
  // An upsert answers once stored; its push is waited for on its own.
  void upsertPushed(const Product& product, bool stockAdjustment = false) {
    settle(a.store.upsert(kPatchShop, product, stockAdjustment));
    settle(a.store.pushToCloud(kPatchShop));
  }
  nlohmann::ordered_json cloudPatch(const std::string& id) { return world.document(kPatchDoc)["patches"][id]; }
  std::string errorOf(Future<ProductPatchSet> future) {
    try {
      settle(future);
    } catch (const FormatError& e) {
      return e.message();
    }
    return "<none>";
  }

  StoreWorld world;
  PatchDevice a{world.a};
  PatchDevice b{world.b};
};

TEST_F(ShopProductPatchStoreTest, LocalSetIsReadStrictlyAndNeverOverwrittenWhenBroken) {
  struct Case {
    std::string stored;
    std::string expected;
  };
  // A wrong shape and a syntax error have separate messages, and the last case has both: the 5
  // comes first in the text, yet the cut-off end decides. A reader that stopped at the first bad
  // patch would report the wrong one.
  const std::vector<Case> cases = {
      {"[]", "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง"},
      {"7", "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง"},
      {"{\"p_1\": {\"id\": \"p_1\"", "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง"},
      {"{\"p_1\": 5}", "ข้อมูลสินค้าในเครื่องไม่ครบ"},
      {"{\"p_1\": {\"id\": \"p_1\"}, \"\": {}}", "ข้อมูลสินค้าในเครื่องไม่ครบ"},
      {"{\"p_1\": [1, 2]} ", "ข้อมูลสินค้าในเครื่องไม่ครบ"},
      {"{\"p_1\": 5, \"p_2\": ", "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง"},
  };
  const std::string key = ShopProductPatchStore::keyOf(kPatchShop);
  for (const auto& c : cases) {
    world.a.preferences.setString(key, c.stored);
    EXPECT_EQ(errorOf(a.store.loadAll(kPatchShop)), c.expected) << c.stored;
    // An upsert adds to the stored set, so it fails on a text that cannot be read; starting from
    // an empty set instead would wipe the shop's earlier edits.
    EXPECT_THROW(settle(a.store.upsert(kPatchShop, patchProduct("p_9", "ใหม่"))), FormatError) << c.stored;
    EXPECT_EQ(world.a.preferences.getString(key), c.stored) << "nothing overwritten";
  }
}

TEST_F(ShopProductPatchStoreTest, StoredSetKeepsOrderNestingAndTheShopsNormalKey) {
  // The written-out phone number and kPatchShop must lead to one key: +66 becomes the leading 0
  // and the separators go, which gives 0891112222. Otherwise p_b and p_a would land in two sets.
  settle(a.store.upsert("+66 89-111-2222", patchProduct("p_b", "บี")));
  settle(a.store.upsert(kPatchShop, patchProduct("p_a", "เอ")));
  Product tiered = patchProduct("p_b", "บีใหม่");
  tiered.barcodes = {"885", "886"};
  settle(a.store.upsert(kPatchShop, tiered));
  EXPECT_TRUE(world.a.preferences.getString(std::string(pref_keys::kProductPatchesPrefix) + kPatchShop));

  ProductPatchSet set = local(a);
  std::vector<std::string> ids;
  for (const auto& [id, patch] : set) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"p_b", "p_a"})) << "a replaced patch keeps its place";
  EXPECT_EQ(set.find("p_b")->at("barcodes"), nlohmann::ordered_json({"885", "886"}));
  EXPECT_EQ(ProductPatchSet::decode(set.encode()).encode(), set.encode());
  EXPECT_TRUE(local(a).size() == 2 && settle(a.store.loadAll("  ")).empty());
}

TEST_F(ShopProductPatchStoreTest, OverlappingLocalEditsOfOneShopAreAllKept) {
  // The three edits start before any is waited for. Each changes the same stored text, so an edit
  // that read the set before the previous one was written would drop that patch.
  auto first = a.store.upsert(kPatchShop, patchProduct("p_1", "หนึ่ง"));
  auto second = a.store.upsert(kPatchShop, patchProduct("p_2", "สอง"));
  auto third = a.store.archive(kPatchShop, patchProduct("p_3", "สาม"));
  settle(first);
  settle(second);
  settle(third);
  ProductPatchSet set = local(a);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.find("p_3")->at("deleted").get<bool>());
}

TEST_F(ShopProductPatchStoreTest, ArchivedProductRefusesUpsertUntilRestored) {
  Product p = patchProduct("p_1", "หนึ่ง");
  p.imageUrl = "data:image/png;base64,AAAA";
  settle(a.store.archive(kPatchShop, p));
  ProductPatch archived = *local(a).find("p_1");
  EXPECT_FALSE(archived.contains("imageUrl"));
  // Besides the deleted flag in the set, archiving leaves a marker under a key of its own, made
  // from the set's key and the product id.
  EXPECT_TRUE(world.a.preferences.getString(ShopProductPatchStore::keyOf(kPatchShop) + "_deleted_p_1"));
  try {
    settle(a.store.upsert(kPatchShop, p));
    ADD_FAILURE() << "upsert of an archived product";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  }
  settle(a.store.restoreArchived(kPatchShop, p));
  // Restoring writes deleted as an explicit false, and the next upsert drops the field. The
  // difference counts in a merge, where an explicit false can win over a deletion by its later
  // time and a missing flag cannot.
  EXPECT_FALSE(local(a).find("p_1")->at("deleted").get<bool>());
  settle(a.store.upsert(kPatchShop, p));
  EXPECT_FALSE(local(a).find("p_1")->contains("deleted"));

  Product other = patchProduct("p_x", "อื่น");
  other.storeId = "0899999999";
  EXPECT_THROW(settle(a.store.archive(kPatchShop, other)), StateError);
  EXPECT_THROW(settle(a.store.archive(" ", p)), StateError);
}

TEST_F(ShopProductPatchStoreTest, AnUpsertAnswersOnceStoredWhileTheCloudNeverAnswers) {
  // The cloud leaves the next 1,000 calls unanswered, so the upsert can finish here only if it
  // does not wait for the push.
  world.a.client.faults().hangNext(1000);
  Future<void> stored = a.store.upsert(kPatchShop, patchProduct("p_1", "ใหม่", 5), true);
  // No virtual time passes: the push's time-outs never come to its rescue.
  ASSERT_TRUE(world.loop.runUntil([&] { return stored.isDone(); }, std::chrono::seconds(10))) << "held by the push";
  stored.get();
  EXPECT_EQ(local(a).find("p_1")->at("stock"), 5);
  EXPECT_TRUE(world.document(kPatchDoc).is_null()) << "the push is still out";
}

TEST_F(ShopProductPatchStoreTest, ABatchWriteStoresEachByUpsertsRulesAndRefusesTheDeleted) {
  settle(a.store.upsert(kPatchShop, patchProduct("p_1", "หนึ่ง", 4), true));
  const auto firstAdjustment = local(a).find("p_1")->at("stockAdjustmentId");
  settle(a.store.archive(kPatchShop, patchProduct("p_3", "สาม")));

  // The flag beside each product plays the part of upsert's stockAdjustment. A refused product is
  // named in the result and the others are still stored, so the future does not fail for p_3 as a
  // single upsert would.
  const ProductPatchUpsertResult result =
      settle(a.store.upsertAll(kPatchShop, {{patchProduct("p_1", "หนึ่ง", 4), false},
                                            {patchProduct("p_2", "สอง", 9), true},
                                            {patchProduct("p_3", "สาม", 1), true}}));
  EXPECT_EQ(result.refused, std::vector<std::string>{"p_3"});
  EXPECT_EQ(result.message, "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  const ProductPatchSet set = local(a);
  EXPECT_EQ(set.find("p_1")->at("stockAdjustmentId"), firstAdjustment) << "no count: the previous adjustment stays";
  EXPECT_TRUE(set.find("p_2")->contains("stockAdjustmentId"));
  EXPECT_EQ(set.find("p_2")->at("stock"), 9);
  EXPECT_TRUE(set.find("p_3")->at("deleted").get<bool>());
}

// The side being sent in wins a tie: the device's name on a push, the cloud's on a pull. This
// matches mergeProductPatchEdits, where the incoming patch replaces a base of the same time.
TEST_F(ShopProductPatchStoreTest, EqualTimesKeepTheDevicesPatchOnPushAndTheCloudsOnPull) {
  world.putDocument(kPatchDoc,
                    {{"storeId", kPatchShop}, {"patches", {{"p_1", patchProduct("p_1", "ชื่อคลาวด์").toJson()}}}});
  upsertPushed(patchProduct("p_1", "ชื่อเครื่อง"));
  EXPECT_EQ(cloudPatch("p_1")["name"], "ชื่อเครื่อง");

  world.putDocument(kPatchDoc,
                    {{"storeId", kPatchShop}, {"patches", {{"p_1", patchProduct("p_1", "ชื่อคลาวด์").toJson()}}}});
  ShopCloudSyncResult pulled = settle(a.store.pullFromCloud(kPatchShop));
  EXPECT_TRUE(pulled.ok) << pulled.message;
  EXPECT_EQ(local(a).find("p_1")->at("name"), "ชื่อคลาวด์");
}

TEST_F(ShopProductPatchStoreTest, DeletionBeatsALaterUpsertBothWays) {
  ProductPatch deleted = patchProduct("p_1", "เก่า").toJson();
  deleted["deleted"] = true;
  world.putDocument(kPatchDoc, {{"storeId", kPatchShop}, {"patches", {{"p_1", deleted}}}});
  // The edit is 22 hours later than the cloud's deletion and still loses, because it carries no
  // deleted field. The upsert itself is accepted, as this device has not archived the product.
  upsertPushed(patchProduct("p_1", "ใหม่", 0, "2026-03-11T00:00:00Z"));
  EXPECT_EQ(cloudPatch("p_1")["deleted"], true) << "push";
  settle(a.store.pullFromCloud(kPatchShop));
  EXPECT_EQ(local(a).find("p_1")->at("deleted"), true) << "pull";
}

TEST_F(ShopProductPatchStoreTest, SharedStockNeedsANewAdjustmentToBeOverwritten) {
  auto cloudStock = [&](const std::string& adjustment) {
    ProductPatch managed = patchProduct("p_1", "น้ำ", 7).toJson();
    managed["stockManaged"] = true;
    managed["stockManagedSince"] = "2026-03-01T00:00:00Z";
    managed["stockAdjustmentId"] = adjustment;
    world.putDocument(kPatchDoc, {{"storeId", kPatchShop}, {"patches", {{"p_1", managed}}}});
  };
  cloudStock("adj-1");
  settle(a.store.pullFromCloud(kPatchShop));
  EXPECT_EQ(local(a).find("p_1")->at("stock"), 7);

  // This edit asks for a stock of 3 without marking it as an adjustment, so it keeps the pulled id
  // adj-1 and the cloud's 7 stands. The next edit draws a new id, and its 3 goes through.
  upsertPushed(patchProduct("p_1", "น้ำ", 3));
  EXPECT_EQ(cloudPatch("p_1")["stock"], 7) << "same adjustment id: the cloud's stock stays";
  EXPECT_EQ(cloudPatch("p_1")["stockAdjustmentId"], "adj-1");

  upsertPushed(patchProduct("p_1", "น้ำ", 3), /*stockAdjustment=*/true);
  EXPECT_EQ(cloudPatch("p_1")["stock"], 3) << "a new adjustment goes out";
  EXPECT_EQ(cloudPatch("p_1")["stockAdjustmentId"], local(a).find("p_1")->at("stockAdjustmentId"));
  EXPECT_EQ(cloudPatch("p_1")["stockManaged"], true);

  settle(b.store.pullFromCloud(kPatchShop));
  EXPECT_EQ(local(b).find("p_1")->at("stock"), 3) << "the other device takes it";
}

TEST_F(ShopProductPatchStoreTest, PullPushesBackWhatTheCloudLacksAndSharesOneRun) {
  ShopCloudSyncResult none = settle(a.store.pullFromCloud(kPatchShop));
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(world.document(kPatchDoc).is_null()) << "an empty set writes nothing";

  upsertPushed(patchProduct("p_1", "หนึ่ง"));
  // Replacing the document drops p_1 from the cloud, so the pull has p_2 to bring in and p_1 to
  // send back.
  world.putDocument(kPatchDoc, {{"storeId", kPatchShop}, {"patches", {{"p_2", patchProduct("p_2", "สอง").toJson()}}}});
  auto first = a.store.pullFromCloud(kPatchShop);
  auto second = a.store.pullFromCloud(kPatchShop);
  ShopCloudSyncResult pulled = settle(first);
  EXPECT_TRUE(pulled.ok && pulled.count == 1) << pulled.message;
  EXPECT_EQ(settle(second), pulled);
  EXPECT_EQ(local(a).size(), 2u);
  EXPECT_EQ(cloudPatch("p_1")["name"], "หนึ่ง") << "pushed back";

  EXPECT_EQ(settle(a.store.pullFromCloud("  ")), (ShopCloudSyncResult{false, "ไม่พบรหัสร้าน", 0}));
}

TEST_F(ShopProductPatchStoreTest, PatchOfAnotherShopFailsThePullAndSavesNothing) {
  upsertPushed(patchProduct("p_1", "หนึ่ง"));
  ProductPatch foreign = patchProduct("p_2", "อื่น").toJson();
  foreign["storeId"] = "0899999999";
  world.putDocument(kPatchDoc, {{"storeId", kPatchShop}, {"patches", {{"p_2", foreign}}}});
  // The pull reports the foreign patch through ok instead of failing its future, and p_2 does not
  // reach the device's set.
  ShopCloudSyncResult pulled = settle(a.store.pullFromCloud(kPatchShop));
  EXPECT_FALSE(pulled.ok);
  EXPECT_FALSE(local(a).contains("p_2"));
}

TEST(ProductPatchMergeTest, MergeLaysThePatchOverTheProductButNotUnmanagedStockOrVat) {
  Product base;
  base.id = "p_1";
  base.storeId = kPatchShop;
  base.name = "เดิม";
  base.stock = 10;
  base.hasVat = true;
  // stock and hasVat count only together with their flags, stockManaged and vatConfigured: without
  // them the product keeps 10 and true, with them it takes 4 and false. The patch's id is not laid
  // over the product's.
  ProductPatch patch = {{"id", "p_other"}, {"name", "ใหม่"}, {"stock", 4}, {"hasVat", false}};
  Product merged = ShopProductPatchStore::merge(base, patch);
  EXPECT_EQ(merged.id, "p_1");
  EXPECT_EQ(merged.name, "ใหม่");
  EXPECT_EQ(merged.stock, 10);
  EXPECT_TRUE(merged.hasVat);
  patch["stockManaged"] = true;
  patch["vatConfigured"] = true;
  merged = ShopProductPatchStore::merge(base, patch);
  EXPECT_EQ(merged.stock, 4);
  EXPECT_FALSE(merged.hasVat);

  std::string failure;
  // A blank id and a price that is text both give an empty result without throwing; the second
  // also writes its reason to failure.
  EXPECT_FALSE(ShopProductPatchStore::productFromPatch({{"id", "  "}}));
  EXPECT_FALSE(ShopProductPatchStore::productFromPatch({{"id", "p_1"}, {"price", "แพง"}}, &failure));
  EXPECT_TRUE(failure.starts_with("productFromPatch failed: "));
  EXPECT_EQ(ShopProductPatchStore::productFromPatch({{"id", "p_1"}, {"name", "ก"}})->name, "ก");
}

TEST(ProductPatchMergeTest, EditsMergeByDeletionThenTime) {
  // The flag has three states: missing, true and false. A missing one lets the other side's
  // deletion win whatever the times are, while true against false is settled by the later time.
  auto patch = [](const char* at, std::optional<bool> deleted = std::nullopt) {
    ProductPatch p = {{"updatedAt", at}};
    if (deleted) p["deleted"] = *deleted;
    return p;
  };
  struct Case {
    ProductPatch base;
    ProductPatch incoming;
    bool keepsBase;
  };
  // An unreadable time loses to a readable one on either side, even to one from 2020, and equal
  // times go to the incoming patch.
  const std::vector<Case> cases = {
      {patch("2026-03-01T00:00:00Z"), patch("2026-03-01T00:00:00Z"), false},
      {patch("2026-03-02T00:00:00Z"), patch("2026-03-01T00:00:00Z"), true},
      {patch("2026-03-01T00:00:00Z"), patch("2026-03-02T00:00:00Z"), false},
      {patch("2026-03-01 00:00:00Z"), patch("not a date"), true},
      {patch("not a date"), patch("2020-01-01T00:00:00Z"), false},
      {patch("2020-01-01T00:00:00Z", true), patch("2026-03-02T00:00:00Z"), true},
      {patch("2026-03-02T00:00:00Z"), patch("2020-01-01T00:00:00Z", true), false},
      {patch("2026-03-02T00:00:00Z", false), patch("2020-01-01T00:00:00Z", true), true},
      {patch("2020-01-01T00:00:00Z", true), patch("2026-03-02T00:00:00Z", false), false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    ProductPatchSet base, incoming;
    base.assign("p", cases[i].base);
    incoming.assign("p", cases[i].incoming);
    const ProductPatchSet merged = mergeProductPatchEdits(base, incoming);
    EXPECT_EQ(*merged.find("p"), cases[i].keepsBase ? cases[i].base : cases[i].incoming) << "case " << i;
  }
}

}  // namespace
}  // namespace tamberlo
