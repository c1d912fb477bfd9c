/*
 * Exercises PlatformStore against an embedded cloud, preferences held in memory or in SQLite, and
 * a small gzipped seed built on the spot. Each test builds a PlatformWorld, prepares stored keys,
 * faults or approved documents as it needs, calls make(), and then settles the store's futures by
 * advancing the world's loop by hand. Products reach the store from the seed asset and from the
 * approved cloud collection, and the tests check how the two combine in lookups and what is
 * written back to preferences. Other cases cover the shop and branch directory and what survives
 * broken or refused storage.
 */
#include "services/catalog/central/platform_store.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Packs the rows as gzipped JSON text, the form the store unpacks after readSeedAsset hands it the
// bytes.
Bytes seedBytes(const Json& rows) { return gzipCompress(rows.dump()); }

// `count` rows with distinct codes, the first `photos` of them with a photo.
Json seedRows(int count, int photos = -1) {
  // An explicit array makes zero rows dump as [] and not as null.
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    // Starting from 100000 keeps the codes eleven digits long: i = 1 gives 20000100001. Lookups in
    // the tests below rely on these values.
    Json row = {{"i", "20000" + std::to_string(100000 + i)}, {"n", "สินค้า " + std::to_string(i)}, {"c", "ของใช้"}};
    // A negative count, the default, gives each row a photo.
    if (photos < 0 || i < photos) row["g"] = "https://img.example/" + std::to_string(i) + ".jpg";
    rows.push_back(row);
  }
  return rows;
}

// Adds a PlatformStore and its local inputs to the cloud sync world. The constructor only packs
// the seed and leaves the store unbuilt, so a test can first change prefs or storeOn, and make()
// then wires what is set at that moment.
struct PlatformWorld : testing::CloudSyncWorld {
  explicit PlatformWorld(Json rows = seedRows(3)) : seed(seedBytes(rows)) {}

  // storeOn is read here, so it must be set before the call. seed and seedMissing are read inside
  // the callback instead and count at the time the store asks for its asset. The callback captures
  // this, so the world must not move while the store lives, and a second call would destroy the
  // store that earlier references point to.
  PlatformStore& make() {
    store = std::make_unique<PlatformStore>(PlatformStoreParts{.preferences = storeOn ? *storeOn : prefs,
                                                               .scheduler = loop,
                                                               .clock = clock,
                                                               .logger = logger,
                                                               .documents = &till.client.documents(),
                                                               .readSeedAsset = [this] {
                                                                 // Plays an asset that cannot be read. Hydration has
                                                                 // to absorb this and go on with the built-in
                                                                 // products.
                                                                 if (seedMissing) throw std::runtime_error("no asset");
                                                                 return seed;
                                                               }});
    return *store;
  }
  // Nothing completes until the loop moves, so it is advanced until the future is done before the
  // value is taken. An error is not checked for here, unlike in settledVoid.
  template <class T>
  T settled(Future<T> future) {
    EXPECT_TRUE(testing::advanceUntilDone(loop, future));
    return future.get();
  }
  void settledVoid(Future<void> future) {
    EXPECT_TRUE(testing::advanceUntilDone(loop, future));
    EXPECT_FALSE(future.hasError());
  }
  // Puts documents with ids such as a00000 and a00001 into the approved collection, each with a
  // barcode of 99 plus its id. The zero padding makes the ids sort as text in the order they were
  // made, which matters once the pull spans pages.
  void approve(int count, const std::string& prefix = "a") {
    for (int i = 0; i < count; ++i) {
      char id[16];
      // The buffer leaves room for a prefix of ten characters, five digits and the terminator; a
      // longer prefix would be cut and ids could collide.
      std::snprintf(id, sizeof id, "%s%05d", prefix.c_str(), i);
      testing::putCloudDocument(this->store_(), std::string(PlatformStore::kApprovedCollection) + "/" + id,
                                {{"barcode", std::string("99") + id}, {"name", "อนุมัติ"}});
    }
  }
  // The member named store below hides the base class's cloud store of the same name, so reaching
  // that one takes the qualified name.
  EmbeddedCloudStore& store_() { return CloudSyncWorld::store; }
  int64_t reads() const { return till.client.usage().reads; }

  MemoryPreferences prefs;
  Preferences* storeOn = nullptr;  // in place of prefs
  Bytes seed;
  bool seedMissing = false;
  // Declared last so that it is destroyed first, while the preferences and seed it refers to still
  // exist.
  std::unique_ptr<PlatformStore> store;
};

TEST(PlatformStore, FirstStartSeedsTheDirectoryAndTheCatalogueFromTheAsset) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  EXPECT_EQ(store.shops().size(), defaultPlatformShops(w.clock).size());
  EXPECT_EQ(store.branches().size(), defaultPlatformBranches(w.clock).size());
  ASSERT_EQ(store.centralCount(), 3u);
  // The seed rows carry no barcode field, so the code in "i" has to serve as both id and barcode.
  for (const CentralProduct& p : store.centralProducts()) {
    EXPECT_EQ(p.barcode, p.id);
    EXPECT_TRUE(p.updatedAt.has_value());
  }
  EXPECT_EQ(w.prefs.getInt(pref_keys::kCentralSeedVersion), 3);
  // A loaded seed is recorded by its version alone; the product list itself is stored only when
  // the built-ins are used, as the fallback test below shows.
  EXPECT_FALSE(w.prefs.containsKey(pref_keys::kPlatformCatalog));
  // The seed code is 20000100001, so this twelve-digit form with a leading zero shows that the map
  // matches across zero padding.
  ASSERT_TRUE(store.centralBarcodeMap()->find("020000100001"));
  EXPECT_EQ(store.centralBarcodeMap()->find("020000100001")->name, "สินค้า 1");
}

TEST(PlatformStore, SeedRowsTakeTheirFieldsByShortKeyThenLongKey) {
  // The rows cover a numeric code, the placeholder "-" and blank texts, long keys, a null short
  // key beside a long one, two rows to be dropped for want of a code or name, and a repeated code.
  const Json rows = Json::parse(R"([
    {"i": 8850000000017, "n": " น้ำดื่ม ", "u": "-", "g": " ", "c": " เครื่องดื่ม "},
    {"id": "A1", "name": "ข้าว", "unit": "", "imageUrl": "https://x/a.png"},
    {"i": null, "id": "B2", "n": "ไข่", "u": " ฟอง "},
    {"i": "", "n": "ไม่มีรหัส"},
    {"i": "C3", "n": "   "},
    {"i": "A1", "n": "ข้าวใหม่"}
  ])");
  PlatformWorld w(rows);
  PlatformStore& store = w.make();
  // Four is the number of accepted rows, not of products: A1 is counted twice, and its later row
  // replaces the earlier one, leaving three products.
  EXPECT_EQ(w.settled(store.loadFennockSeedCatalog()), 4);
  const auto products = store.centralProducts();
  ASSERT_EQ(products.size(), 3u);
  std::map<std::string, CentralProduct> byId;
  for (const auto& p : products) byId[p.id] = p;
  EXPECT_EQ(byId["8850000000017"].name, "น้ำดื่ม");
  EXPECT_EQ(byId["8850000000017"].unit, "ชิ้น");
  EXPECT_EQ(byId["8850000000017"].category, "เครื่องดื่ม");
  EXPECT_FALSE(byId["8850000000017"].imageUrl.has_value());
  EXPECT_EQ(byId["A1"].name, "ข้าวใหม่");
  // Neither A1 row has a usable unit, so the default applies, while a missing category stays
  // empty.
  EXPECT_EQ(byId["A1"].unit, "ชิ้น");
  EXPECT_EQ(byId["A1"].category, "");
  EXPECT_EQ(byId["B2"].unit, "ฟอง");
}

TEST(PlatformStore, ABrokenSeedKeepsWhatWasReadAndAFailedOneFallsBackToTheBuiltIns) {
  {
    // The bare 7 is valid JSON but not an object, so reading stops there: row "1" is kept, row "2"
    // is not reached, and the call answers 0 and logs the failure.
    PlatformWorld w(Json::parse(R"([{"i": "1", "n": "a"}, 7, {"i": "2", "n": "b"}])"));
    PlatformStore& store = w.make();
    EXPECT_EQ(w.settled(store.loadFennockSeedCatalog()), 0);
    EXPECT_EQ(store.centralCount(), 1u);
    EXPECT_TRUE(w.logger.contains("loadFennockSeedCatalog failed: "));
  }
  PlatformWorld w;
  w.seedMissing = true;
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  std::vector<std::string> ids;
  for (const auto& p : store.centralProducts()) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c4", "c1", "c2", "c3"}));  // by name, code units
  // With no seed, the built-in products are stored as a list and no seed version is written, so
  // the stored keys do not claim a seed that was not loaded.
  EXPECT_TRUE(w.prefs.containsKey(pref_keys::kPlatformCatalog));
  EXPECT_FALSE(w.prefs.containsKey(pref_keys::kCentralSeedVersion));
}

// Only the seed version's write fails hydration; ensureReady goes on past a
// refused write and still tells its listeners of the new seed.
TEST(PlatformStore, ARefusedSeedVersionFailsHydrationButNotEnsureReady) {
  {
    PlatformWorld w;
    // Writes are refused from the start, so the seed version can't be stored during hydration.
    w.prefs.failWrites(true);
    PlatformStore& store = w.make();
    Future<void> hydration = store.hydrate();
    ASSERT_TRUE(testing::advanceUntilDone(w.loop, hydration));
    EXPECT_TRUE(hydration.hasError());
  }
  PlatformWorld w;
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  // Refusing writes only after hydration leaves ensureReady as the one step that meets the
  // failure.
  w.prefs.failWrites(true);
  int loads = 0;
  auto subscription = store.listen([&] { ++loads; });
  w.settledVoid(store.ensureReady());  // three rows: the seed is loaded again
  EXPECT_GT(loads, 0);
}

// The file's worker holds the version as a number, as devices already do,
// and of shop lists written one after another, the later one.
TEST(PlatformStore, TheFileHoldsTheSeedVersionAsANumberAndTheLatestShops) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // file.
  const fs::path dir = fs::temp_directory_path() / ("tamberlo_platform_store_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "prefs.sqlite").string();
  size_t shopsHeld = 0;
  {
    PlatformWorld w;
    SqlitePreferences sqlite(file, w.logger);
    // An old product list is planted so that its removal can be checked once the file is reopened.
    ASSERT_TRUE(sqlite.setString(pref_keys::kPlatformCatalog, "[]"));
    w.storeOn = &sqlite;
    PlatformStore& store = w.make();
    w.settledVoid(store.hydrate());
    // These futures are dropped on purpose: twenty writes of the same key are queued without
    // waiting, and only the last one below is awaited.
    for (int i = 0; i < 20; ++i) store.upsertShop({.id = "shop_" + std::to_string(i), .createdAt = w.clock.now()});
    w.settledVoid(store.upsertShop({.id = "shop_last", .createdAt = w.clock.now()}));
    shopsHeld = store.shops().size();
    // sqlite was declared after the world and is destroyed before it, so the store must go first
    // or it would outlive the preferences it writes to.
    w.store.reset();
  }
  MemoryLogger logger;
  // The first connection closed with the block above, so these values come from the file and not
  // from memory.
  SqlitePreferences reopened(file, logger);
  EXPECT_EQ(reopened.getInt(pref_keys::kCentralSeedVersion), 3);
  EXPECT_FALSE(reopened.containsKey(pref_keys::kPlatformCatalog));
  const Json shops = Json::parse(reopened.getString(pref_keys::kPlatformShops).value_or("[]"));
  ASSERT_FALSE(shops.empty());
  EXPECT_EQ(shops.back()["id"], "shop_last");
  EXPECT_EQ(shops.size(), shopsHeld);
  fs::remove_all(dir);
}

TEST(PlatformStore, StoredKeysStopAtTheFirstBrokenOneAndRestoreOnlyThePartnerShop) {
  PlatformWorld w;
  const std::string partner = buildSettings().partnerShopCode;
  // Three entries: a normal shop, the retired seed shop, which must disappear, and a 7 that is no
  // shop at all. With the partner shop put back, two remain, and that list is stored again.
  w.prefs.setString(
      pref_keys::kPlatformShops,
      Json::array({{{"id", "0811111111"}, {"name", "ร้านเรา"}}, {{"id", ShopAccountSeeds::kRetiredSeedShopCode}}, 7})
          .dump());
  // Valid JSON of the wrong shape. It makes the branches fall back to the defaults and ends the
  // reading before the settings.
  w.prefs.setString(pref_keys::kPlatformBranches, "{\"not\": \"a list\"}");
  w.prefs.setString(pref_keys::kPlatformSettings, Json{{"platformName", "X"}}.dump());
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  std::set<std::string> ids;
  for (const auto& shop : store.shops()) ids.insert(shop.id);
  EXPECT_EQ(ids, (std::set<std::string>{"0811111111", partner}));
  // The branches key ended the block: the settings after it were not read.
  EXPECT_EQ(store.settings().platformName, PlatformSettings().platformName);
  EXPECT_EQ(store.branches().size(), defaultPlatformBranches(w.clock).size());
  EXPECT_EQ(Json::parse(*w.prefs.getString(pref_keys::kPlatformShops)).size(), 2u);
}

TEST(PlatformStore, EnsureReadyLoadsTheSeedAgainBelowAThousandProductsOrPhotos) {
  struct Case {
    int rows;
    int photos;
    bool reloads;
  };
  // The middle case has enough rows but one photo too few, which shows that both counts are tested
  // and that exactly 1000 of each is enough.
  for (const Case& c : {Case{999, 999, true}, Case{1000, 999, true}, Case{1000, 1000, false}}) {
    PlatformWorld w(seedRows(c.rows, c.photos));
    PlatformStore& store = w.make();
    w.settledVoid(store.hydrate());
    int loads = 0;
    // Listening starts after hydration, so that its own notices are not taken for a reload.
    auto subscription = store.listen([&] { ++loads; });
    w.settledVoid(store.ensureReady());
    EXPECT_EQ(loads > 0, c.reloads) << c.rows << " " << c.photos;
  }
}

TEST(PlatformStore, TheApprovedPullPagesByFiveHundredAndStaysFreshFiveMinutes) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  // 500 documents fill the first page, and "zz" sorts after the a-prefixed ids, so it is found
  // only if the pull goes on to a second page. Having no barcode, it is looked up by its id.
  w.approve(500);
  testing::putCloudDocument(w.store_(), std::string(PlatformStore::kApprovedCollection) + "/zz",
                            {{"name", "ไม่มีบาร์โค้ด"}, {"unit", "ถุง"}});
  w.settledVoid(store.hydrate());
  EXPECT_EQ(store.approvedCount(), 501u);
  ASSERT_TRUE(store.centralBarcodeMap()->find("zz"));
  EXPECT_EQ(store.centralBarcodeMap()->find("zz")->unit, "ถุง");
  EXPECT_EQ(Json::parse(*w.prefs.getString(pref_keys::kApprovedCentral)).size(), 501u);

  const int64_t before = w.reads();
  w.loop.advance(4min);
  w.settledVoid(store.refreshApprovedCatalog());
  EXPECT_EQ(w.reads(), before);
  // Together with the four minutes above, 5 min 1 s have passed, just beyond the freshness window.
  w.loop.advance(61s);
  w.settledVoid(store.refreshApprovedCatalog());
  EXPECT_GT(w.reads(), before);
}

TEST(PlatformStore, AFailedOrLatePageKeepsTheCachedRowsAndTheNextRefreshReadsAgain) {
  // Both ways of losing a page, an error and an answer nine seconds late, must end alike: the
  // future succeeds, listeners are told and the cached row stays.
  for (const bool late : {false, true}) {
    PlatformWorld w;
    w.prefs.setString(pref_keys::kApprovedCentral,
                      Json::array({CentralProduct{.id = "kept", .name = "เก็บไว้", .barcode = "777"}.toJson()}).dump());
    PlatformStore& store = w.make();
    w.approve(3);
    if (late) {
      w.till.client.faults().completeLateNext(1, 9s);
    } else {
      w.till.client.faults().failNext(1, "unavailable");
    }
    int told = 0;
    auto subscription = store.listen([&] { ++told; });
    w.settledVoid(store.refreshApprovedCatalog());
    EXPECT_GT(told, 0);
    EXPECT_EQ(store.approvedCount(), 1u) << late;
    ASSERT_TRUE(store.centralBarcodeMap()->find("777"));
    // Lets the late answer arrive before the reads are counted, so a rise in the count can come
    // only from the next refresh.
    w.loop.advance(10s);
    const int64_t before = w.reads();
    w.settledVoid(store.refreshApprovedCatalog());
    EXPECT_GT(w.reads(), before);
    // One cached row plus three pulled ones: a pull adds to the cached rows and does not replace
    // them.
    EXPECT_EQ(store.approvedCount(), 4u);
  }
}

TEST(PlatformStore, ConcurrentRefreshesShareOnePullAndAWrongFieldFailsIt) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  w.approve(2);
  Future<void> first = store.refreshApprovedCatalog();
  Future<void> second = store.refreshApprovedCatalog();
  w.settledVoid(first);
  w.settledVoid(second);
  // Two documents read once. Separate pulls would have made four reads.
  EXPECT_EQ(w.reads(), 2);

  PlatformWorld bad;
  PlatformStore& other = bad.make();
  // The barcode is a number where text is expected. The pull fails as a whole and stores nothing,
  // though its future still completes without an error.
  testing::putCloudDocument(bad.store_(), std::string(PlatformStore::kApprovedCollection) + "/x", {{"barcode", 12345}});
  bad.settledVoid(other.refreshApprovedCatalog());
  EXPECT_EQ(other.approvedCount(), 0u);
  EXPECT_FALSE(bad.prefs.containsKey(pref_keys::kApprovedCentral));
}

TEST(PlatformStore, ApprovedEntriesWinALookupAndReplaceTheSeedRowInItsPlace) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  // The document id equals the code of the second seed row, and it has no barcode of its own.
  testing::putCloudDocument(w.store_(), std::string(PlatformStore::kApprovedCollection) + "/20000100001",
                            {{"name", "ชื่ออนุมัติ"}, {"imageUrl", "https://img.example/new.jpg"}});
  w.settledVoid(store.ensureReady());
  EXPECT_EQ(store.centralCount(), 3u);
  EXPECT_EQ(store.centralBarcodeMap()->find("20000100001")->name, "ชื่ออนุมัติ");
  std::vector<std::string> order;
  // The walk visits the approved entry first and then the seed rows in order: index 0 is approved,
  // 1 is 20000100000, and 2 is the replaced row. A product can thus be visited twice here, while
  // centralCount gives three.
  store.forEachCentralUnsorted([&](const CentralProduct& p) { order.push_back(p.id + ":" + p.name); });
  EXPECT_EQ(order.front(), "20000100001:ชื่ออนุมัติ");
  EXPECT_EQ(order[2], "20000100001:ชื่ออนุมัติ");  // the seed's second row, replaced in place
}

TEST(PlatformStore, RegistersAShopWithItsHeadOfficeAndRefusesATakenId) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  const auto shop = w.settled(store.registerShop(" a@b.c ", " ร้านป้าแดง ", "ป้าแดง", "089-111-2222", ""));
  // With no id given, the digits of the phone number become the id, and the name is trimmed.
  EXPECT_EQ(shop.id, "0891112222");
  EXPECT_EQ(shop.name, "ร้านป้าแดง");
  EXPECT_EQ(store.shops().front().id, "0891112222");  // newest first
  const auto taken = store.registerShop("", "อีกร้าน", "", "", "0891112222");
  // The refusal arrives through the future and not as an exception from the call, so it is
  // rethrown below to check its type and text.
  ASSERT_TRUE(testing::advanceUntilDone(w.loop, taken));
  ASSERT_TRUE(taken.hasError());
  try {
    std::rethrow_exception(taken.exception());
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "รหัสร้านนี้มีอยู่แล้ว: 0891112222");
  }
  // Eight digits do not serve as an id, so a generated one with the store_ prefix is used.
  EXPECT_TRUE(w.settled(store.registerShop("", "y", "", "12345678", "")).id.starts_with("store_"));
}

TEST(PlatformStore, AHeadOfficeDemotesOnlyItsOwnShopsFormerOne) {
  PlatformWorld w;
  PlatformStore& store = w.make();
  w.settledVoid(store.hydrate());
  const DateTime now = w.clock.now();
  w.settledVoid(store.upsertBranch({.id = "b1", .shopId = "s1", .isHeadquarters = true, .createdAt = now}));
  w.settledVoid(store.upsertBranch({.id = "b2", .shopId = "s2", .isHeadquarters = true, .createdAt = now}));
  // b3 takes over in shop s1, so b1 loses the flag, while b2 belongs to s2 and keeps it.
  w.settledVoid(
      store.upsertBranch({.id = "b3", .shopId = "s1", .code = "00001", .isHeadquarters = true, .createdAt = now}));
  std::map<std::string, bool> head;
  for (const auto& b : store.branches()) head[b.id] = b.isHeadquarters;
  EXPECT_FALSE(head["b1"]);
  EXPECT_TRUE(head["b2"]);
  EXPECT_TRUE(head["b3"]);
}

}  // namespace
}  // namespace tamberlo
