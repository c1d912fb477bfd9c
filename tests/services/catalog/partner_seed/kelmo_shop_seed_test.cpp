/*
 * Tests how a partner shop's catalogue is seeded from a compressed CSV document. The decoder is
 * checked alone first, by spoiling one part of a good document at a time. SeedWorld then wires the
 * seed, the bootstrap, the shelf and the stores over a simulated device and cloud: a test calls
 * makeSeed, takes a run from the coordinator, boots with it and advances the loop. What it reads
 * afterwards are the shared catalogue providers, the shelf and the log, including for a run that
 * went stale and for one that failed.
 */
#include "services/catalog/partner_seed/kelmo_shop_seed.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/time/format_error.hpp"
#include "services/catalog/partner_seed/kelmo_patch_translation.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const std::string& seedShop() { return buildSettings().partnerShopCode; }

// Takes the header line from the sample CSV, so the test rows stay under the columns the parser
// itself documents. Rows are joined without a final line break.
std::string seedCsv(const std::vector<std::vector<std::string>>& rows) {
  const std::string sample = ProductCsv::sampleCsv();
  std::string text = sample.substr(0, sample.find('\n'));
  for (const auto& row : rows) text += "\n" + ProductCsv::encodeRow(row);
  return text;
}

// The digest is taken over the plain CSV, not the compressed bytes, and always fits the text
// given. The row count comes from the caller, who can make it disagree.
Json seedDocument(const std::string& csv, int64_t rowCount) {
  return {{"storeId", seedShop()},
          {"schema", "catalog_seed_v1"},
          {"gzipBase64", base64Encode(gzipCompress(csv))},
          {"csvSha256", sha256Hex(csv)},
          {"rowCount", rowCount}};
}

// Chosen for their edges: a category with blanks around it that must join the first row's, a
// missing unit, a barcode with leading zeros and a negative stock.
const std::vector<std::vector<std::string>> kSeedRows = {
    {"น้ำดื่ม", "8850001", "10", "7", "เครื่องดื่ม", "ขวด", "5", "1"},
    {"ชาเขียว", "8850002", "20", "12", " เครื่องดื่ม ", "", "3", ""},
    {"ขนมปัง", "0008850003", "15", "9", "ขนม", "ถุง", "-2", "0"},
};

// An empty answer means the document was accepted. An exception of another type is not caught and
// fails the calling test.
std::string expectMessage(const Json& fields) {
  try {
    KelmoShopSeed::decodeKelmoCatalogSnapshot(fields);
  } catch (const FormatError& e) {
    return e.message();
  }
  return "";
}

TEST(KelmoShopSeed, TheDocumentIsCheckedInOrder) {
  const std::string csv = seedCsv(kSeedRows);
  EXPECT_EQ(KelmoShopSeed::decodeKelmoCatalogSnapshot(seedDocument(csv, 3)).size(), 3u);
  Json wrongShop = seedDocument(csv, 3);
  wrongShop["storeId"] = "0891112222";
  Json wrongSchema = seedDocument(csv, 3);
  wrongSchema["schema"] = "catalog_seed_v2";
  Json tooLong = seedDocument(csv, 3);
  // One more than 700 × 1024 characters. The digest no longer fits this text either, so the size
  // message shows that the length is checked first.
  tooLong["gzipBase64"] = std::string(716801, 'A');
  Json badDigest = seedDocument(csv, 3);
  badDigest["csvSha256"] = sha256Hex("other");
  // 9 MB of one letter compresses to a few kilobytes: refused once inflated past 8 MiB.
  const std::string bomb(9 * 1024 * 1024, 'a');
  // Its digest is correct for the 9 MB text, so the refusal comes from the limit on inflating,
  // which answers with the digest message.
  Json inflated = seedDocument(bomb, 1);
  // Digest and row count are both right here, leaving the price of -1 as the reason for refusal.
  Json negativePrice = seedDocument(seedCsv({{"ติดลบ", "1", "-1", "0", "", "", "0", ""}}), 1);
  const std::vector<std::pair<Json, std::string>> cases = {
      {wrongShop, KelmoShopSeed::kWrongShop},
      {wrongSchema, KelmoShopSeed::kWrongShop},
      {tooLong, KelmoShopSeed::kBadSize},
      {badDigest, KelmoShopSeed::kBadDigest},
      {inflated, KelmoShopSeed::kBadDigest},
      {seedDocument(csv, 4), KelmoShopSeed::kBadRows},
      {seedDocument(csv, 2), KelmoShopSeed::kBadRows},
      {negativePrice, KelmoShopSeed::kBadRows},
  };
  // The failure text is cut to 80 characters because one of the documents carries over 700,000.
  for (const auto& [fields, message] : cases) EXPECT_EQ(expectMessage(fields), message) << fields.dump().substr(0, 80);
}

// Holds a device's whole boot chain. Many members keep references to earlier ones, so the order of
// declaration is the order of construction and cannot be changed freely. Call makeSeed before
// boot, since the partner step goes through the seed pointer.
struct SeedWorld {
  // Set in the body, after all members exist, so those given the session holder are in place
  // before it gets a value.
  SeedWorld() { session.set(partnerSession()); }

  static StoreSession partnerSession() {
    return StoreSession{.storeId = seedShop(), .storeName = "Kelmo", .staffId = "st_1", .staffRole = StaffRole::owner};
  }
  template <class T>
  bool settle(const Future<T>& future) {
    // Answers whether the future finished, not whether it succeeded: a failed one also counts as
    // settled, and its error appears on get().
    return testing::advanceUntilDone(world.loop, future);
  }
  Future<void> boot(CatalogBootstrapRun run) {
    return bootstrap.bootstrapCatalog(*session.value(), run, nullptr, Future<void>::done(), [this] { return present; });
  }

  struct NoPriority : TillPriority {
    // Never busy, so the till scheduler gets no reason here to hold its jobs back.
    bool isBusy(bool) const override { return false; }
  };

  testing::StoreWorld world;
  DurableTextStore durable{world.a.preferences, world.a.fence};
  ShopProductPatchStore patches{world.a.till.services(), durable, world.a.preferences};
  ShopShelfOrderStore shelves{world.a.till.services(), world.a.preferences};
  ShopCategoryOrderStore categoryOrders{world.a.till.services(), world.a.preferences};
  CatalogProviders catalog;
  StockLedger ledger;
  StateHolder<std::optional<StoreSession>> session;
  NoPriority idle;
  // The error callback does nothing, so a job that throws is noticed here by its missing effects
  // alone.
  TillSchedulerImpl till{world.loop, idle, [](const std::string&, std::exception_ptr) {}};
  ShelfState shelf{catalog, session, world.a.logger, ShelfOrderSaves::of(categoryOrders, shelves)};
  CatalogBootstrapCoordinator coordinator{session};
  // The asset is an empty JSON array, gzipped, so the platform store brings no products of its own
  // into these tests.
  PlatformStore platform{{.preferences = world.a.preferences,
                          .scheduler = world.loop,
                          .clock = world.clock,
                          .logger = world.a.logger,
                          .readSeedAsset = [] { return gzipCompress("[]"); }}};
  CatalogContributionStore contributions{{.preferences = world.a.preferences,
                                          .documents = world.a.client.documents(),
                                          .scope = world.a.scope,
                                          .fence = world.a.fence,
                                          .scheduler = world.loop,
                                          .clock = world.clock,
                                          .logger = world.a.logger}};
  ProductImageCache imageCache{durable, world.loop, world.a.logger};
  CentralImages images{{.catalog = catalog,
                        .session = session,
                        .platform = platform,
                        .contributions = contributions,
                        .images = imageCache,
                        .preferences = world.a.preferences,
                        .fence = world.a.fence,
                        .scheduler = world.loop,
                        .clock = world.clock,
                        .logger = world.a.logger}};
  // The seed needs the bootstrap and the bootstrap's partner step needs the seed. This pointer
  // breaks the circle: it starts null, makeSeed fills it once everything else is built, and the
  // step looks it up when it runs.
  std::unique_ptr<KelmoShopSeed> seed;
  CatalogBootstrap bootstrap{
      CatalogBootstrapContext{catalog, ledger, session, patches, world.loop, world.clock, world.a.logger, till},
      CatalogBootstrapSteps{
          .loadCategoryOrder = [this](std::string id,
                                      CatalogBootstrap::Active active) { return shelf.loadCategoryOrder(id, active); },
          .loadShelfOrder = [this](std::string id,
                                   CatalogBootstrap::Active active) { return shelf.loadShelfOrder(id, active); },
          .isPartnerShop = [](const StoreSession& s) { return isKelmoSession(s.storeId); },
          .applyPartnerSeed =
              [this](StoreSession s, CatalogBootstrapRun run, Future<void> preload) {
                return seed->applyKelmoShopSeed(s, run, preload, [this] { return present; });
              },
          .translateIds =
              [this] { return kelmoPatchTranslation(catalog.kelmoLayoutAliasesProvider.forShop(seedShop())); }}};
  bool present = true;

  KelmoShopSeed& makeSeed() {
    // Replaces any earlier seed, so a reference from a former call must not be used again. Tests
    // use the returned one to swap the row loader before they boot.
    seed = std::make_unique<KelmoShopSeed>(KelmoShopSeedParts{.catalog = catalog,
                                                              .ledger = ledger,
                                                              .session = session,
                                                              .shelf = shelf,
                                                              .bootstrap = bootstrap,
                                                              .platform = platform,
                                                              .images = images,
                                                              .imageCache = imageCache,
                                                              .preferences = world.a.preferences,
                                                              .fence = world.a.fence,
                                                              .documents = &world.a.client.documents(),
                                                              .scheduler = world.loop,
                                                              .clock = world.clock,
                                                              .logger = world.a.logger});
    return *seed;
  }
};

std::string webId(const std::string& kind, const std::string& key) {
  return kind + "_kelmo_" + seedShop() + "_" + kelmoHex(KelmoLayoutAliases::webHash(key));
}

TEST(KelmoShopSeed, TheLoaderFallsBackToTheDevicesVerifiedCopy) {
  SeedWorld w;
  KelmoShopSeed& seed = w.makeSeed();
  const Json document = seedDocument(seedCsv(kSeedRows), 3);
  // The first load does two things: it answers the rows, and it stores the verified document on
  // the device. The later cases in this test live on that stored copy.
  auto fromCloud = seed.loadKelmoProductRows([document] { return Future<std::optional<Json>>::value(document); });
  ASSERT_TRUE(w.settle(fromCloud));
  EXPECT_EQ(fromCloud.get()->size(), 3u);
  EXPECT_EQ(Json::parse(*w.world.a.preferences.getString(pref_keys::kKelmoCatalogSnapshot)), document);

  // Six seconds late: the device's copy answers at five.
  Promise<std::optional<Json>> late;
  w.world.loop.after(6s, [late, document] { late.setValue(std::optional<Json>(document)); });
  auto slow = seed.loadKelmoProductRows([late] { return late.future(); });
  ASSERT_TRUE(w.settle(slow));
  EXPECT_EQ(slow.get()->size(), 3u);

  // A cloud copy that fails verification leaves the device's in use.
  auto bad = seed.loadKelmoProductRows([] { return Future<std::optional<Json>>::value(Json{{"storeId", "x"}}); });
  ASSERT_TRUE(w.settle(bad));
  EXPECT_EQ(bad.get()->size(), 3u);

  // A shop other than the partner is refused even though the device holds a good copy at this
  // point. The future settles, and the refusal is thrown by get().
  auto other = seed.loadKelmoProductRows(nullptr, std::string("0891112222"));
  ASSERT_TRUE(w.settle(other));
  EXPECT_THROW(other.get(), FormatError);

  // Removes the copy saved by the first load, so neither the cloud nor the device has rows to
  // give.
  w.world.a.preferences.remove(pref_keys::kKelmoCatalogSnapshot);
  auto none = seed.loadKelmoProductRows([] { return Future<std::optional<Json>>::value(std::nullopt); });
  ASSERT_TRUE(w.settle(none));
  try {
    none.get();
    // Reached when get() returns instead of throwing; without it the test would pass with no
    // exception at all.
    ADD_FAILURE() << "no rows anywhere";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), KelmoShopSeed::kNoRows);
  }
}

TEST(KelmoShopSeed, ThePartnerShopsBootShowsItsSeedInTheOrdersSavedUnderWebIds) {
  SeedWorld w;
  w.makeSeed();
  // Six CSV rows for four products: both water rows share barcode 8850001, where the later name
  // wins, and both egg rows have no barcode and share a name. The row count of 6 is that of the
  // file, before any merging.
  w.world.putDocument(std::string("shopCatalogSeed/") + seedShop(),
                      seedDocument(seedCsv({{"น้ำดื่ม", "8850001", "10", "7", "เครื่องดื่ม", "ขวด", "5", "1"},
                                            {"ชาเขียว", "8850002", "20", "12", " เครื่องดื่ม ", "", "3", ""},
                                            {"ขนมปัง", "0008850003", "15", "9", "ขนม", "ถุง", "-2", "0"},
                                            {"น้ำดื่ม ใหม่", "8850001", "11", "7", "เครื่องดื่ม", "ขวด", "5", "1"},
                                            {"ไข่", "", "4", "3", "ขนม", "ฟอง", "9", ""},
                                            {"ไข่", "", "4.5", "3", "ขนม", "ฟอง", "9", ""}}),
                                   6));
  // The cached image is filed under 8850003 while the seed says 0008850003, so the match has to
  // ignore leading zeros.
  w.world.a.preferences.setString(ProductImageCache::imageCacheKey(seedShop()),
                                  Json{{"8850003", "https://img.example/bread.jpg"}}.dump());
  const std::string drinks = webId("c", "เครื่องดื่ม");
  const std::string water = webId("p", "b:8850001");
  const std::string tea = webId("p", "b:8850002");
  // The saved order puts ขนม before เครื่องดื่ม, the reverse of their first appearance in the CSV,
  // so the strip checked below can only come from this order, translated from its web ids.
  w.settle(w.categoryOrders.saveOrderedIds(seedShop(), {webId("c", "ขนม"), drinks}));
  w.settle(w.shelves.saveOrderedIds(seedShop(), drinks, {water, tea}));
  ProductPatchSet patchSet;
  // The patch is filed under the web id of the tea, so the new name reaches the shelf only if that
  // id is translated to the one the seeded product has.
  patchSet.assign(tea, ProductPatch{{"name", "ชาเขียวเย็น"}});
  w.world.a.preferences.setString(ShopProductPatchStore::keyOf(seedShop()), patchSet.encode());

  Future<void> booted = w.boot(w.coordinator.begin(w.session.value()));
  // Ready is waited for by itself before the boot's future, so a boot that ends without ever
  // showing the catalogue fails here.
  const bool readied = testing::advanceUntil(w.world.loop, [&] { return w.catalog.catalogReadyProvider.value(); });
  ASSERT_TRUE(readied);
  ASSERT_TRUE(w.settle(booted));

  const CatalogIndex& index = w.catalog.catalogIndexProvider();
  EXPECT_EQ(index.length(), 4u);  // one water, one egg by name
  const std::string nativeDrinks = stableKelmoCategoryId("เครื่องดื่ม", seedShop());
  std::vector<std::string> strip;
  for (const Category& c : w.shelf.systemCategories()) strip.push_back(c.name);
  EXPECT_EQ(strip, (std::vector<std::string>{"ขนม", "เครื่องดื่ม"}));
  // Selects the category by its native id, although the shelf order was saved under the web one.
  w.shelf.shelfCategoryProvider.set(nativeDrinks);
  std::vector<std::string> names;
  for (const Product& p : w.shelf.shelfProducts()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"น้ำดื่ม ใหม่", "ชาเขียวเย็น"}));
  const Product* bread = index.byId(stableKelmoProductId("0008850003", "", seedShop()));
  ASSERT_TRUE(bread);
  EXPECT_EQ(bread->imageUrl, "https://img.example/bread.jpg");
  // A negative stock in the seed is carried over as it is, not raised to 0.
  EXPECT_EQ(bread->stock, -2);
  EXPECT_TRUE(w.world.a.logger.contains("kelmo products seeded: 4 skus, 2 cats"));
  // The boot's image job, started on the till's scheduler, runs to its end.
  const auto jobsDue = w.world.loop.now() + std::chrono::seconds(5);
  testing::advanceUntil(w.world.loop, [&] { return w.world.loop.now() >= jobsDue; });
}

TEST(KelmoShopSeed, AStaleRunPublishesNothingAfterItsNextCheck) {
  SeedWorld w;
  KelmoShopSeed& seed = w.makeSeed();
  // Left without a value, this promise keeps the first run waiting for its rows while a newer one
  // begins. The loader's copy shares its state, so setValue below reaches the waiting run.
  Promise<KelmoShopSeed::Rows> rows;
  seed.kelmoCatalogRowsLoaderProvider = [rows](std::string) { return rows.future(); };
  Future<void> booted = w.boot(w.coordinator.begin(w.session.value()));
  w.world.loop.advance(1s);
  w.coordinator.begin(w.session.value());  // a newer load makes this one stale
  // The rows are valid and would seed three products for a current run, so the empty index below
  // is due to the run being stale and not to bad data.
  rows.setValue(std::make_shared<const std::vector<ProductCsvRow>>(
      KelmoShopSeed::decodeKelmoCatalogSnapshot(seedDocument(seedCsv(kSeedRows), 3))));
  w.world.loop.advance(10s);
  EXPECT_EQ(w.catalog.catalogIndexProvider().length(), 0u);
  EXPECT_FALSE(w.catalog.catalogReadyProvider.value());
  // A stale run must not report an error either, since the message would belong to a load that has
  // been replaced.
  EXPECT_FALSE(w.catalog.catalogBootstrapErrorProvider.value());
}

TEST(KelmoShopSeed, AFailureWhileCurrentAndNotReadyIsShownAsTheLoadError) {
  SeedWorld w;
  KelmoShopSeed& seed = w.makeSeed();
  seed.kelmoCatalogRowsLoaderProvider = [](std::string) {
    // Fails through the future, as a real loader would, rather than throwing from the call itself.
    return Future<KelmoShopSeed::Rows>::failed(StateError(KelmoShopSeed::kNoRows));
  };
  w.settle(w.boot(w.coordinator.begin(w.session.value())));
  w.world.loop.advance(1s);
  // The provider gets the general seed message and not the loader's kNoRows; the failure itself is
  // noted in the log.
  EXPECT_EQ(w.catalog.catalogBootstrapErrorProvider.value(), std::string(KelmoShopSeed::kSeedFailed));
  EXPECT_TRUE(w.world.a.logger.contains("applyKelmoShopSeed failed: "));
}

}  // namespace
}  // namespace tamberlo
