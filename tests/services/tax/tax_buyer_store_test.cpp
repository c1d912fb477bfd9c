/*
 * Checks the rules by which the tax buyer store keeps one buyer per tax id and shop, on the device
 * and in the shop's cloud document. Buyers enter by three routes, namely the form, a pull from the
 * cloud and an import from sales, and the tests follow each to what the store lists and what it
 * writes. Some tests write raw rows to the preferences or the cloud to set up data the form
 * wouldn't produce. Where order or the newest buyer matters, the tests set the times themselves,
 * through the clock or through updatedAt.
 */
#include "services/tax/tax_buyer_store.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kBuyerShop = "0812223333";
constexpr const char* kBuyerOtherShop = "0898887777";
// Ends in the same code as kBuyerShop, so the two must change together.
constexpr const char* kBuyersPath = "shopTaxBuyers/0812223333";

// One buyer in its stored form, used both for the preferences and for the cloud list. The
// updatedAt text matters where two rows share a tax id, as the newer one wins.
Json buyerRow(const std::string& id, const std::string& taxId, const std::string& name, const std::string& updatedAt,
              const std::string& shop = kBuyerShop) {
  return {{"id", id}, {"storeId", shop}, {"name", name}, {"taxId", taxId}, {"updatedAt", updatedAt}};
}

class TaxBuyerStoreTest : public ::testing::Test {
 protected:
  // Hydration reads the preferences, so a test that needs stored rows at the start must write them
  // before calling this.
  std::unique_ptr<TaxBuyerStore> open(testing::StoreDevice& device) {
    auto store = std::make_unique<TaxBuyerStore>(device.preferences, device.fence, device.listSync, world_.clock,
                                                 device.logger, writes_);
    world_.settle(store->hydrate());
    return store;
  }
  // Keeps the store's order, so comparing the result also checks the sorting.
  std::vector<std::string> names(const std::vector<TaxBuyer>& buyers) {
    std::vector<std::string> out;
    for (const auto& b : buyers) out.push_back(b.name);
    return out;
  }

  testing::StoreWorld world_;
  SerialChain writes_;
};

TEST_F(TaxBuyerStoreTest, SavingAKnownTaxIdOverwritesThatBuyerAndReachesTheCloud) {
  auto store = open(world_.a);
  auto first =
      world_.settle(store->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = " บริษัท ก "}));
  world_.clock.advance(std::chrono::seconds(5));
  // "0-1055-56000-01-1" comes down to the digits 0105556000011, the tax id already saved, so this
  // save changes the first buyer and keeps its id.
  auto second = world_.settle(store->saveForStore(
      {.storeId = kBuyerShop, .taxId = "0-1055-56000-01-1", .name = "บริษัท ก จำกัด", .address = "กทม"}));
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(first.id.rfind("tb_", 0), 0u);
  // The prefix "tb_" takes 3 characters, which leaves 8 for the rest of the id.
  EXPECT_EQ(first.id.size(), 11u);
  ASSERT_EQ(store->forStore(kBuyerShop).size(), 1u);
  EXPECT_EQ(store->forStore(kBuyerShop)[0].name, "บริษัท ก จำกัด");
  EXPECT_EQ(store->forStore(kBuyerShop)[0].address, "กทม");
  auto cloud = world_.document(kBuyersPath);
  ASSERT_EQ(cloud["buyers"].size(), 1u);
  EXPECT_EQ(cloud["buyers"][0]["name"], "บริษัท ก จำกัด");
  EXPECT_EQ(cloud["schema"], "tax_buyers_v1");
}

TEST_F(TaxBuyerStoreTest, FormRefusalsStoreNothing) {
  auto store = open(world_.a);
  struct Case {
    TaxBuyerForm form;
    const char* message;
  };
  // "-- --" has no digits left once the separators go, so it counts as a missing tax id; a name of
  // spaces alone counts as missing too.
  const Case cases[] = {
      {{.storeId = kBuyerShop, .taxId = "-- --", .name = "ก"}, TaxBuyerStore::kNeedsTaxId},
      {{.storeId = kBuyerShop, .taxId = "0105556000011", .name = "   "}, TaxBuyerStore::kNeedsName},
  };
  for (const auto& c : cases) {
    auto saved = store->saveForStore(c.form);
    world_.loop.runUntilIdle();
    ASSERT_TRUE(saved.hasError());
    EXPECT_EQ(errorText(saved.exception()), c.message);
  }
  EXPECT_TRUE(store->all().empty());
  // A refused form leaves the key unwritten, not set to an empty list.
  EXPECT_FALSE(world_.a.preferences.getString(pref_keys::kTaxBuyers));
}

TEST_F(TaxBuyerStoreTest, DuplicateTaxIdsCollapseToTheNewestPerShop) {
  // This row has the same tax id as the cloud's buyers but belongs to another shop, so it must
  // come through the pull untouched.
  world_.a.preferences.setString(
      pref_keys::kTaxBuyers,
      Json::array({buyerRow("tb_other", "0105556000011", "อีกร้าน", "2026-03-01T08:00:00.000", kBuyerOtherShop)}).dump());
  // Two rows share a tax id and differ in time: tb_new of 5 March beats tb_old of 1 March. The row
  // without a tax id is the newest of the three, so its age can't be why it is dropped.
  world_.putDocument(kBuyersPath,
                     {{"storeId", kBuyerShop},
                      {"updatedAt", "2026-03-09T10:00:00.000"},
                      {"buyers", Json::array({buyerRow("tb_old", "0105556000011", "เก่า", "2026-03-01T08:00:00.000"),
                                              buyerRow("tb_new", "0105556000011", "ใหม่", "2026-03-05T08:00:00.000"),
                                              buyerRow("tb_none", "", "ไม่มีเลข", "2026-03-06T08:00:00.000")})},
                      {"schema", "tax_buyers_v1"}});
  auto store = open(world_.a);
  auto result = world_.settle(store->pullFromCloud(kBuyerShop));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(names(store->forStore(kBuyerShop)), (std::vector<std::string>{"ใหม่"}))
      << "the newer of one tax id stays; a cloud buyer without a tax id is dropped";
  EXPECT_EQ(names(store->forStore(kBuyerOtherShop)), (std::vector<std::string>{"อีกร้าน"}))
      << "the same tax id in another shop is another buyer";
  auto stored = Json::parse(*world_.a.preferences.getString(pref_keys::kTaxBuyers));
  // One buyer is left for each shop: tb_new and tb_other.
  EXPECT_EQ(stored.size(), 2u);
}

TEST_F(TaxBuyerStoreTest, ByIdWithoutAShopIsNoneWhenTwoShopsShareTheId) {
  // tb_1 stands in two shops and tb_2 in one. The last row writes its shop code with dashes, which
  // loading turns into 0812223333.
  world_.a.preferences.setString(
      pref_keys::kTaxBuyers,
      Json::array({buyerRow("tb_1", "0105556000011", "ก", "2026-03-01T08:00:00.000"),
                   buyerRow("tb_1", "0105556000011", "ข", "2026-03-02T08:00:00.000", kBuyerOtherShop),
                   buyerRow("tb_2", "0105556000022", "ค", "2026-03-02T08:00:00.000", "081-222-3333")})
          .dump());
  auto store = open(world_.a);
  struct Case {
    const char* id;
    std::optional<std::string> shop;
    std::optional<std::string> name;
  };
  // Without a shop, tb_1 could mean either of two buyers and gives none, while tb_2 is found
  // because it is the only one. A shop code passed to the lookup may have dashes as well, so
  // 081-222-3333 finds the buyer stored under 0812223333.
  const Case cases[] = {
      {"tb_1", std::nullopt, std::nullopt}, {"tb_1", kBuyerOtherShop, "ข"},       {"tb_1", "081-222-3333", "ก"},
      {"tb_2", std::nullopt, "ค"},          {"tb_3", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = store->byId(c.id, c.shop);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.id << " " << c.shop.value_or("-");
  }
  EXPECT_EQ(store->byId("tb_2")->storeId, kBuyerShop) << "stored shop codes are normalised";
}

TEST_F(TaxBuyerStoreTest, SearchMatchesTextOrTaxIdDigits) {
  auto store = open(world_.a);
  world_.settle(
      store->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = "Alpha Co", .branch = "สาขา 2"}));
  // Makes the second buyer the newer one, which is why it comes first when the query is empty.
  world_.clock.advance(std::chrono::seconds(1));
  world_.settle(store->saveForStore(
      {.storeId = kBuyerShop, .taxId = "3100500111222", .name = "บริษัท เบต้า", .phone = "021234567"}));
  struct Case {
    const char* query;
    std::vector<std::string> names;
  };
  // The query is trimmed and case is ignored. "5560-00" becomes 556000, which lies inside the tax
  // id 0105556000011. "0212" is found through the phone 021234567 and "สาขา" through the branch,
  // so the search covers more than the name and the tax id.
  const Case cases[] = {
      {"", {"บริษัท เบต้า", "Alpha Co"}}, {"  ALPHA ", {"Alpha Co"}}, {"5560-00", {"Alpha Co"}},
      {"0212", {"บริษัท เบต้า"}},         {"สาขา", {"Alpha Co"}},     {"zzz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(store->search(kBuyerShop, c.query)), c.names) << c.query;
}

TEST_F(TaxBuyerStoreTest, ImportFromSalesAddsOnlyNewBuyersAndFillsAMissingAddress) {
  auto store = open(world_.a);
  world_.settle(store->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = "รู้จักแล้ว"}));
  // Only the first row makes a new buyer. The next three are left out for a tax id of nine digits,
  // a blank name and no data at all. The fifth matches the known buyer by its digits and fills the
  // missing address. The last repeats the first row's tax id, and its address doesn't replace the
  // one already there.
  const std::vector<TaxInvoiceSaleBuyer> sales{
      {"ใหม่", "3100500111222", " ที่อยู่ใหม่ "},
      {"สั้น", "123456789", "x"},
      {"  ", "3100500111333", "x"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"รู้จักแล้ว", "0-1055-56000-01-1", "ที่อยู่เติม"},
      {"ใหม่อีก", "3100500111222", "ไม่ทับ"},
  };
  // The result counts added buyers only, so the address filled in for the known buyer leaves it at
  // 1.
  EXPECT_EQ(world_.settle(store->importFromSales(sales, kBuyerShop)), 1);
  EXPECT_EQ(store->byTaxId(kBuyerShop, "3100500111222")->address, "ที่อยู่ใหม่");
  EXPECT_EQ(store->byTaxId(kBuyerShop, "0105556000011")->address, "ที่อยู่เติม");
  EXPECT_EQ(store->forStore(kBuyerShop).size(), 2u);
}

TEST_F(TaxBuyerStoreTest, AWriteKeepsTheRowsAnotherWindowStoredForOtherShops) {
  auto store = open(world_.a);
  // Another window wrote a buyer of another shop after this store loaded.
  world_.a.preferences.setString(
      pref_keys::kTaxBuyers,
      Json::array({buyerRow("tb_w", "0105556000099", "หน้าต่างอื่น", "2026-03-01T08:00:00.000", kBuyerOtherShop)}).dump());
  // The store never loaded the row written above. It survives because saving takes other shops'
  // rows from the preferences as they are now, not from memory.
  world_.settle(store->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = "ที่นี่"}));
  auto stored = Json::parse(*world_.a.preferences.getString(pref_keys::kTaxBuyers));
  ASSERT_EQ(stored.size(), 2u);
  // The kept row of the other shop comes before this shop's own.
  EXPECT_EQ(stored[0]["name"], "หน้าต่างอื่น");
  EXPECT_EQ(stored[1]["name"], "ที่นี่");
}

TEST_F(TaxBuyerStoreTest, AFailedLocalWriteFailsAPullButNeverASave) {
  auto store = open(world_.a);
  // Valid JSON, but an object where the store expects a list, so later writes to the device fail.
  world_.a.preferences.setString(pref_keys::kTaxBuyers, "{\"not\":\"a list\"}");
  auto saved = world_.settle(store->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = "ก"}));
  EXPECT_EQ(saved.name, "ก");
  // The save still succeeds for the caller, and the log is where the failed write shows.
  EXPECT_TRUE(world_.a.logger.contains("tax buyer persist failed: รูปแบบข้อมูลในเครื่องไม่ถูกต้อง"));
  EXPECT_EQ(store->forStore(kBuyerShop).size(), 1u) << "kept in memory";
  world_.putDocument(kBuyersPath,
                     {{"storeId", kBuyerShop},
                      {"buyers", Json::array({buyerRow("tb_c", "3100500111222", "คลาวด์", "2026-03-01T08:00:00.000")})},
                      {"schema", "tax_buyers_v1"}});
  auto pulled = world_.settle(store->pullFromCloud(kBuyerShop));
  // The cloud document itself can be read; the pull fails because its result can't be kept on the
  // device.
  EXPECT_FALSE(pulled.ok);
  EXPECT_FALSE(pulled.message.empty());
  // The buyer saved above and the one from the cloud.
  EXPECT_EQ(store->forStore(kBuyerShop).size(), 2u) << "merged buyers stay in memory";
}

TEST_F(TaxBuyerStoreTest, PullMessagesForNoShopAndAnEmptyCloud) {
  auto store = open(world_.a);
  // A shop code made of a space counts as no shop at all.
  EXPECT_EQ(world_.settle(store->pullFromCloud(" ")), (TaxBuyerCloudSyncResult{false, "ไม่พบรหัสร้าน", 0}));
  EXPECT_EQ(world_.settle(store->pullFromCloud(kBuyerShop)),
            (TaxBuyerCloudSyncResult{true, TaxBuyerStore::kCloudEmpty, 0}));
  // The outcome of the latest pull can still be read after its future is gone.
  EXPECT_EQ(store->lastPull().message, TaxBuyerStore::kCloudEmpty);
}

TEST_F(TaxBuyerStoreTest, ASecondDeviceGetsTheBuyersByPullAndDeletesOne) {
  auto a = open(world_.a);
  auto b = open(world_.b);
  auto saved = world_.settle(a->saveForStore({.storeId = kBuyerShop, .taxId = "0105556000011", .name = "ก"}));
  EXPECT_EQ(world_.settle(b->pullFromCloud(kBuyerShop)), (TaxBuyerCloudSyncResult{true, "", 1}));
  ASSERT_TRUE(b->byId(saved.id, kBuyerShop));
  // No shop is passed, which works because this id belongs to a single buyer on device b.
  world_.settle(b->remove(saved.id));
  EXPECT_TRUE(b->forStore(kBuyerShop).empty());
  // The deletion reaches the cloud list too, so a later pull there finds no buyer to bring back.
  EXPECT_TRUE(world_.document(kBuyersPath)["buyers"].empty());
}

}  // namespace
}  // namespace tamberlo
