/*
 * Exercises CentralImages, which moves product photos from the central catalogue into one shop's
 * index and offers the shop's products back as contributions. CentralImagesWorld wires it to a
 * real PlatformStore, contribution store and image cache over shared in-memory preferences, with
 * the same four central rows in each test. The pull tests check which photos may be replaced,
 * using the stored record of where a photo came from. The job tests cover throttling, failure and
 * a change of shop, and the rest compare bulk contributions, single edits and barcode lookup.
 */
#include "services/catalog/central_images.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/durable_text_store.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kImageShop = "0891112222";

// Products belong to kImageShop unless a test changes storeId afterwards, and by default have no
// photo.
Product shopProduct(std::string id, std::vector<std::string> barcodes, std::optional<std::string> image = {},
                    std::string name = "สินค้า") {
  Product p;
  p.id = std::move(id);
  p.storeId = kImageShop;
  p.name = std::move(name);
  p.barcodes = std::move(barcodes);
  p.imageUrl = std::move(image);
  return p;
}

// The members are built in the order they are declared, and each takes references to earlier ones,
// so moving a declaration can hand out an object that does not exist yet. The session is set and
// the index bound to the shop in the constructor body, after everything is wired.
struct CentralImagesWorld : testing::CloudSyncWorld {
  explicit CentralImagesWorld(Json central) : seed(gzipCompress(central.dump())) {
    session.set(StoreSession{.storeId = kImageShop, .storeName = "ร้านป้าแดง", .staffId = "s1"});
    catalog.catalogIndexProvider().bindStore(kImageShop);
  }

  template <class T>
  T settled(Future<T> future) {
    // A failed expectation does not stop the function, so a failed future yields an empty value
    // instead of throwing from get(). Tests that expect an error must therefore wait for the
    // future themselves.
    EXPECT_TRUE(testing::advanceUntilDone(loop, future));
    EXPECT_FALSE(future.hasError());
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return future.hasError() ? T{} : future.get();
    }
  }
  // Dereferences without a check, so the product must have been added before.
  const Product& product(const std::string& id) { return *catalog.catalogIndexProvider().byId(id); }
  void add(const Product& p) { catalog.catalogIndexProvider().upsert(p); }

  MemoryPreferences prefs;
  Bytes seed;
  CatalogProviders catalog;
  StateHolder<std::optional<StoreSession>> session;
  PlatformStore platform{{.preferences = prefs,
                          .scheduler = loop,
                          .clock = clock,
                          .logger = logger,
                          .documents = &till.client.documents(),
                          .readSeedAsset = [this] { return seed; }}};
  // Shares prefs, the session fence and the clock with the other parts, so one test can see the
  // effects of all of them in one place.
  CatalogContributionStore contributions{{.preferences = prefs,
                                          .documents = till.client.documents(),
                                          .scope = till.scope,
                                          .fence = till.fence,
                                          .scheduler = loop,
                                          .clock = clock,
                                          .logger = logger}};
  DurableTextStore durable{prefs, till.fence};
  ProductImageCache cache{durable, loop, logger};
  CentralImages images{{.catalog = catalog,
                        .session = session,
                        .platform = platform,
                        .contributions = contributions,
                        .images = cache,
                        .preferences = prefs,
                        .fence = till.fence,
                        .scheduler = loop,
                        .clock = clock,
                        .logger = logger}};
};

// The first code is padded with zeros to eight digits, so that it can be met by shorter and longer
// forms, and the last row has no photo, so the centre can know a product without having a picture
// to give.
Json centralRows() {
  return Json::parse(R"([
    {"i": "00000123", "n": "กลาง 123", "g": "https://c.example/123.jpg"},
    {"i": "8850002", "n": "กลาง 2", "g": "https://c.example/2-new.jpg"},
    {"i": "8850003", "n": "กลาง 3", "g": "https://c.example/3.jpg"},
    {"i": "8850004", "n": "ไม่มีรูป"}
  ])");
}

TEST(CentralImages, PhotosFromTheCentreFillGapsFollowItsChangesAndLeaveTheShopsOwn) {
  CentralImagesWorld w(centralRows());
  const std::string originKey = pref_keys::perShop(pref_keys::kCentralImageOriginPrefix, kImageShop);
  // The record says that the photo of 8850002 came from the centre. Because it equals the photo
  // p_followed still shows, the shop has not changed it and the centre's newer one may take its
  // place.
  w.prefs.setString(originKey, Json{{"8850002", "https://c.example/2-old.jpg"}}.dump());
  w.add(shopProduct("p_zero", {"0123"}));
  w.add(shopProduct("p_followed", {"8850002"}, "https://c.example/2-old.jpg"));
  // This product has a photo with no origin record, so it counts as the shop's own and must stay
  // although the centre has another.
  w.add(shopProduct("p_own", {"8850003"}, "data:image/png;base64,AAAA"));
  w.add(shopProduct("p_none", {"8850004"}));
  const auto revision = w.catalog.catalogRevisionProvider.value();

  // Two changes: p_zero is filled, as 0123 and 00000123 match without their leading zeros, and
  // p_followed is updated.
  EXPECT_EQ(w.settled(w.images.pullCentralImagesForMissing(nullptr)), 2);
  EXPECT_EQ(w.product("p_zero").imageUrl, "https://c.example/123.jpg");
  EXPECT_EQ(w.product("p_followed").imageUrl, "https://c.example/2-new.jpg");
  EXPECT_EQ(w.product("p_own").imageUrl, "data:image/png;base64,AAAA");
  EXPECT_FALSE(w.product("p_none").imageUrl);
  EXPECT_GT(w.catalog.catalogRevisionProvider.value(), revision);
  const Json origin = Json::parse(*w.prefs.getString(originKey));
  // The record is keyed by the shop's own barcode, 0123, and not by the centre's 00000123.
  EXPECT_EQ(origin["0123"], "https://c.example/123.jpg");
  EXPECT_EQ(origin["8850002"], "https://c.example/2-new.jpg");
  EXPECT_FALSE(origin.contains("8850003"));
  const Json cached = Json::parse(*w.prefs.getString(ProductImageCache::imageCacheKey(kImageShop)));
  // The cache holds the shop's own photos as well as the central ones, while the origin record
  // leaves the shop's own out.
  EXPECT_EQ(cached["8850003"], "data:image/png;base64,AAAA");
  EXPECT_EQ(cached["0123"], "https://c.example/123.jpg");
  EXPECT_EQ(w.till.client.usage().writes, 0) << "central photos never reach the cloud";

  // Nothing changes on the next pull, yet the origin record is written again.
  w.prefs.remove(originKey);
  EXPECT_EQ(w.settled(w.images.pullCentralImagesForMissing(nullptr)), 0);
  EXPECT_TRUE(w.prefs.containsKey(originKey));
}

TEST(CentralImages, TheCacheLaysPhotosByBarcodeKeysAndReadsBadTextAsEmpty) {
  CentralImagesWorld w(centralRows());
  const std::string cacheKey = ProductImageCache::imageCacheKey(kImageShop);
  w.add(shopProduct("p_a", {"000777"}));
  w.add(shopProduct("p_b", {"555"}));
  // A list where an object is expected counts as an empty cache, not as an error.
  w.prefs.setString(cacheKey, Json::array({1, 2}).dump());
  EXPECT_EQ(w.settled(w.images.applyCachedProductImages(nullptr)), 0);
  // 777 reaches the product with barcode 000777, and the blank text for 555 is no photo, so one
  // product changes.
  w.prefs.setString(cacheKey, Json{{"777", "https://x/777.jpg"}, {"555", " "}}.dump());
  EXPECT_EQ(w.settled(w.images.applyCachedProductImages(nullptr)), 1);
  EXPECT_EQ(w.product("p_a").imageUrl, "https://x/777.jpg");
  EXPECT_FALSE(w.product("p_b").imageUrl);
}

TEST(CentralImages, TheJobIsThrottledForTheWholeProgram) {
  CentralImagesWorld w(centralRows());
  w.add(shopProduct("p_zero", {"0123"}));
  const AutoImageSyncResult first = w.settled(w.images.autoSyncCentralImages(nullptr, 600s, true));
  EXPECT_FALSE(first.skipped);
  EXPECT_EQ(first.pulled, 1);
  // Half of the 600 s interval has passed, so the next call is skipped, whereas an interval of 0 s
  // lets the one after it run.
  w.loop.advance(300s);
  EXPECT_TRUE(w.settled(w.images.autoSyncCentralImages(nullptr, 600s, true)).skipped);
  EXPECT_FALSE(w.settled(w.images.autoSyncCentralImages(nullptr, 0s, false)).skipped);

  // A call meeting a running job waits for it and reports skipped.
  Future<AutoImageSyncResult> running = w.images.autoSyncCentralImages(nullptr, 0s, false);
  // Called before the loop moves, so the first job has not finished and this call has to meet it.
  Future<AutoImageSyncResult> meeting = w.images.autoSyncCentralImages(nullptr, 0s, false);
  EXPECT_FALSE(w.settled(running).skipped);
  EXPECT_TRUE(w.settled(meeting).skipped);

  // A failure leaves the last finish as it was: the next call runs.
  w.loop.advance(601s);
  // The image cache reads a list as empty, but the origin record does not: here it makes the job
  // fail.
  w.prefs.setString(pref_keys::perShop(pref_keys::kCentralImageOriginPrefix, kImageShop), "[]");
  Future<AutoImageSyncResult> failing = w.images.autoSyncCentralImages(nullptr, 600s, true);
  ASSERT_TRUE(testing::advanceUntilDone(w.loop, failing));
  EXPECT_TRUE(failing.hasError());
  EXPECT_TRUE(w.logger.contains("auto image sync failed: "));
  w.prefs.remove(pref_keys::perShop(pref_keys::kCentralImageOriginPrefix, kImageShop));
  // No time was added since the failure. Had the failed run counted as a finish, the 600 s
  // interval would skip this call.
  EXPECT_FALSE(w.settled(w.images.autoSyncCentralImages(nullptr, 600s, true)).skipped);
}

TEST(CentralImages, TheJobSkipsTheDemoShopAGoneScreenAndRunsEmptyWithoutASession) {
  CentralImagesWorld w(centralRows());
  w.session.set(std::nullopt);
  // Having no session is an empty run, not a skipped one, unlike the demo shop and the closed
  // screen below.
  EXPECT_EQ(w.settled(w.images.autoSyncCentralImages(nullptr, 0s, true)), (AutoImageSyncResult{0, 0, false}));
  w.session.set(StoreSession{.storeId = std::string(DemoShop::kShopCode)});
  EXPECT_TRUE(w.settled(w.images.autoSyncCentralImages(nullptr, 0s, true)).skipped);
  w.session.set(StoreSession{.storeId = kImageShop});
  // The callback tells the job whether its screen is still there; nullptr in the other calls means
  // there is no screen to ask about.
  EXPECT_TRUE(w.settled(w.images.autoSyncCentralImages([] { return false; }, 0s, true)).skipped);

  // A shop change while the job waits: it stops with nothing.
  w.add(shopProduct("p_zero", {"0123"}));
  Future<AutoImageSyncResult> job = w.images.autoSyncCentralImages(nullptr, 0s, true);
  // The session changes before the loop has moved, so the job finds another shop when it resumes
  // and must not write the photo into the first one's product.
  w.session.set(StoreSession{.storeId = "0899998888"});
  EXPECT_EQ(w.settled(job), (AutoImageSyncResult{0, 0, false}));
  EXPECT_FALSE(w.product("p_zero").imageUrl);
}

TEST(CentralImages, TheBulkRunContributesWhatTheCentreLacksOrShowsDifferently) {
  CentralImagesWorld w(centralRows());
  w.add(shopProduct("p_unknown", {"9990001"}));                                  // unknown: contributed
  w.add(shopProduct("p_known_bare", {"8850004"}));                               // known, no photo: not
  w.add(shopProduct("p_same", {"8850003"}, "https://c.example/3.jpg"));          // the centre's photo: not
  w.add(shopProduct("p_other", {"8850003"}, "https://shop.example/3.jpg"));      // another photo: contributed
  w.add(shopProduct("p_nameonly", {}, "https://shop.example/n.jpg", " ไข่ต้ม "));  // no barcode, photo
  w.add(shopProduct("p_nothing", {}));                                           // neither: not
  // Loads the central rows first, since the choice of what to contribute depends on what the
  // centre holds.
  w.settled(w.platform.ensureReady());
  const CentralSyncResult result = w.settled(w.images.contributeShopCatalogToCentral(nullptr));
  // The three are p_unknown, p_other and p_nameonly.
  EXPECT_EQ(result.queued, 3);
  EXPECT_TRUE(w.contributions.find("contrib_0891112222_b:9990001"));
  // A contribution's id is built from the shop code and the barcode. p_same and p_other share this
  // barcode, so the entry comes from p_other.
  EXPECT_TRUE(w.contributions.find("contrib_0891112222_b:8850003"));
  // Without a barcode the id uses n: and the trimmed name.
  const CatalogContribution* byName = w.contributions.find("contrib_0891112222_n:ไข่ต้ม");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->barcode, "");
  EXPECT_EQ(byName->source, "auto_sync");
  EXPECT_EQ(byName->shopName, "ร้านป้าแดง");
}

TEST(CentralImages, AnEditContributesAProductTheCentreKnowsWithoutAPhoto) {
  CentralImagesWorld w(centralRows());
  w.settled(w.platform.ensureReady());
  w.settled(w.contributions.hydrate());
  // The bulk run leaves a product like this one out, since the centre knows it, but an edit
  // contributes it because the centre still lacks a photo.
  w.settled(w.images.contributeProductEditToCentral(shopProduct("p1", {"8850004"})));
  EXPECT_TRUE(w.contributions.find("contrib_0891112222_b:8850004"));
  w.settled(w.images.contributeProductEditToCentral(shopProduct("p2", {"8850003"})));
  EXPECT_FALSE(w.contributions.find("contrib_0891112222_b:8850003"));
  Product foreign = shopProduct("p3", {"9990009"});
  // A product of another shop than the session's is ignored, so the single entry from p1 remains.
  foreign.storeId = "0899998888";
  w.settled(w.images.contributeProductEditToCentral(foreign));
  EXPECT_EQ(w.contributions.size(), 1u);
  EXPECT_EQ(w.contributions.find("contrib_0891112222_b:8850004")->source, "shop_edit");
}

TEST(CentralImages, LookupFindsByAnyKeyFormAndNothingForABlankCode) {
  CentralImagesWorld w(centralRows());
  w.settled(w.platform.ensureReady());
  EXPECT_FALSE(w.images.lookupCentralProductByBarcode("  "));
  // These forms differ in leading zeros and outer spaces, and each must reach the row stored as
  // 00000123.
  for (const char* code : {"123", " 0123 ", "0000000000123", "00000123"}) {
    const auto found = w.images.lookupCentralProductByBarcode(code);
    ASSERT_TRUE(found) << code;
    EXPECT_EQ(found->name, "กลาง 123");
  }
  EXPECT_FALSE(w.images.lookupCentralProductByBarcode("404"));
}

}  // namespace
}  // namespace tamberlo
