/*
 * Drives the catalogue load of a shop, from session to filled index, on a loop that the tests turn
 * by hand. The coordinator hands out a run for a session; the load takes that run with the stored
 * patches and a set of replaceable steps, and its results show in the ready flag, the index, the
 * ledger and the status texts. The cases cover stale runs, a screen left midway, the demo shop,
 * deleted and malformed patches, patches that arrive late from the cloud, and a re-apply that
 * shares the loop with the till.
 */
#include "services/catalog/catalog_bootstrap.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/demo_shop.hpp"
#include "domain/seed/demo_catalog_seed.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

constexpr const char* kShop = "0891112222";
constexpr const char* kDoc = "shopProductPatches/0891112222";

// The staff id can differ while the shop stays the same, which gives the tests a session change
// that the store id alone would not show.
StoreSession sessionOf(std::string storeId, std::string staffId = "st_1") {
  StoreSession s;
  s.storeId = std::move(storeId);
  s.storeName = "ร้านทดสอบ";
  s.staffId = std::move(staffId);
  s.staffRole = StaffRole::owner;
  return s;
}

// Gives a whole product record, so the patch can create a product the index does not hold yet. The
// barcode is "885" plus the id after its first two characters: "p_1" gets "8851". An id shorter
// than two characters makes substr throw.
ProductPatch patchOf(const std::string& id, const std::string& name, double stock = 1) {
  Product p;
  p.id = id;
  p.storeId = kShop;
  p.name = name;
  p.stock = stock;
  p.barcodes = {"885" + id.substr(2)};
  return p.toJson();
}

struct NeverBusy : TillPriority {
  bool isBusy(bool) const override { return false; }
};

class CatalogBootstrapTest : public ::testing::Test {
 protected:
  CatalogBootstrapTest() : session(sessionOf(kShop)) {}

  // Decoding and indexing run on worker threads: wait for them too.
  template <class T>
  void settle(const Future<T>& future) {
    // A failed assert leaves just this helper: get() is then not called on an unfinished future,
    // but the test that called settle goes on.
    ASSERT_TRUE(testing::advanceUntilDone(world.loop, future));
    future.get();
  }
  // Stores the whole set under the shop's key, so a second call has to pass the patches that
  // should stay as well as the changed ones.
  void store(const std::string& shop, const ProductPatchSet& set) {
    world.a.preferences.setString(ShopProductPatchStore::keyOf(shop), set.encode());
  }
  // Built at the first call and then kept, so tests put their own functions into steps before they
  // call this or load().
  CatalogBootstrap& bootstrap() {
    if (!bootstrap_) {
      bootstrap_ = std::make_unique<CatalogBootstrap>(
          CatalogBootstrapContext{catalog, ledger, session, patches, world.loop, world.clock, world.a.logger, till},
          steps);
    }
    return *bootstrap_;
  }
  // Needs a session in the holder, which it dereferences. The last callback reads screenPresent at
  // each call, so a test can flip it while a load is waiting.
  Future<void> load(CatalogBootstrapRun run, Future<void> preload = Future<void>::done()) {
    return bootstrap().bootstrapCatalog(
        *session.value(), run, [this](const std::string& s) { statuses.push_back(s); }, preload,
        [this] { return screenPresent; });
  }
  bool ready() const { return catalog.catalogReadyProvider.value(); }
  const CatalogIndex& index() { return catalog.catalogIndexProvider(); }

  testing::StoreWorld world;
  DurableTextStore durable{world.a.preferences, world.a.fence};
  ShopProductPatchStore patches{world.a.till.services(), durable, world.a.preferences};
  CatalogProviders catalog;
  StockLedger ledger;
  StateHolder<std::optional<StoreSession>> session;
  NeverBusy idle;
  TillSchedulerImpl till{world.loop, idle, [](const std::string&, std::exception_ptr) {}};
  CatalogBootstrapSteps steps;
  CatalogBootstrapCoordinator coordinator{session};
  std::vector<std::string> statuses;
  bool screenPresent = true;

 private:
  // Declared last and so destroyed first, while the loop, ledger and providers it was built with
  // still exist.
  std::unique_ptr<CatalogBootstrap> bootstrap_;
};

TEST_F(CatalogBootstrapTest, RunsStaleByASessionChangeOrAnotherBeginChangeNothing) {
  // Raised by hand so that a stale load which resets the flag would show; a flag that was false
  // from the start would prove nothing.
  catalog.catalogReadyProvider.set(true);
  // Same shop but another staff id than the current session, so the run is refused with generation
  // -1.
  CatalogBootstrapRun foreign = coordinator.begin(sessionOf(kShop, "st_other"));
  EXPECT_EQ(foreign.generation, -1);
  settle(load(foreign));
  EXPECT_TRUE(ready()) << "not even the ready flag";
  EXPECT_FALSE(index().storeId());

  CatalogBootstrapRun first = coordinator.begin(session.value());
  CatalogBootstrapRun second = coordinator.begin(session.value());
  EXPECT_FALSE(first.isCurrent());
  EXPECT_TRUE(second.isCurrent());
  session.set(sessionOf(kShop, "st_2"));
  EXPECT_FALSE(second.isCurrent());
  // The session still matches here, so it is dispose() that leaves the new run without effect.
  coordinator.dispose();
  EXPECT_FALSE(coordinator.begin(session.value()).isCurrent());
}

TEST_F(CatalogBootstrapTest, LeavingDuringTheCategoryOrderStopsBeforeTheShelfOrder) {
  // Held open by the test, this promise keeps the load waiting inside the category step.
  Promise<void> categories;
  bool shelvesLoaded = false;
  steps.loadCategoryOrder = [&](std::string, CatalogBootstrap::Active) { return categories.future(); };
  steps.loadShelfOrder = [&](std::string, CatalogBootstrap::Active) {
    shelvesLoaded = true;
    return Future<void>::done();
  };
  auto loading = load(coordinator.begin(session.value()));
  world.loop.runUntilIdle();
  // The screen has to be gone before the promise is fulfilled; the other way round, the load could
  // go on to the shelf step while the screen still counts as present.
  screenPresent = false;
  categories.setValue();
  settle(loading);
  EXPECT_FALSE(shelvesLoaded);
  EXPECT_FALSE(ready());
  EXPECT_FALSE(bootstrap().catalogMergeQueueProvider.value());
}

TEST_F(CatalogBootstrapTest, DemoShopGetsItsCatalogueAndStoredPatchesWithoutCloudWork) {
  const std::string demo = DemoShop::dailyStoreId(world.clock.now());
  session.set(sessionOf(demo));
  const std::vector<Product> seeded = seedProducts(demo, world.clock);
  ASSERT_FALSE(seeded.empty());
  ProductPatchSet set;
  // Holds two fields of a seeded product: the name must come through, while the stock of 99 must
  // leave the seeded figure alone.
  ProductPatch renamed = {{"name", "ชื่อของร้าน"}, {"stock", 99}};
  set.assign(seeded.front().id, renamed);
  store(demo, set);
  int images = 0;
  steps.syncCentralImages = [&](CatalogBootstrap::Active) {
    ++images;
    return Future<AutoImageSyncResult>::value({});
  };
  bool preloaded = false;
  bootstrap().catalogPatchPreloadProvider = [&](std::string) {
    preloaded = true;
    return Future<void>::done();
  };
  settle(bootstrap().startCatalogPatchPreload(session.value().value()));
  settle(load(coordinator.begin(session.value())));
  // Gives work that was put off until after the load time to start; without this, the zero image
  // count could be read too early.
  world.loop.advance(std::chrono::seconds(5));

  EXPECT_TRUE(ready());
  EXPECT_EQ(index().length(), seeded.size());
  EXPECT_EQ(index().byId(seeded.front().id)->name, "ชื่อของร้าน");
  EXPECT_EQ(index().byId(seeded.front().id)->stock, seeded.front().stock) << "stock is not managed by the patch";
  EXPECT_EQ(catalog.categoriesProvider.value().size(), seedCategories(demo).size());
  EXPECT_FALSE(preloaded);
  EXPECT_EQ(images, 0);
  EXPECT_EQ(statuses, (std::vector<std::string>{"กำลังเตรียมแคตตาล็อก…", "กำลังดึงรูปสินค้า…"}));
}

TEST_F(CatalogBootstrapTest, DeletedPatchKeepsItsProductOutUntilARestore) {
  ProductPatchSet set;
  set.assign("p_1", patchOf("p_1", "หนึ่ง", 5));
  ProductPatch deleted = patchOf("p_2", "สอง");
  deleted["deleted"] = true;
  set.assign("p_2", deleted);
  // The price is text where a number belongs, so this patch must be skipped without stopping the
  // other two.
  set.assign("p_3", {{"id", "p_3"}, {"price", "แพง"}});
  store(kShop, set);
  settle(load(coordinator.begin(session.value())));
  EXPECT_TRUE(ready());
  EXPECT_TRUE(index().byId("p_1"));
  EXPECT_EQ(ledger.of("p_1"), 5);
  EXPECT_FALSE(index().byId("p_2"));
  EXPECT_FALSE(index().byId("p_3"));
  // The deletion outlasts the load: even a direct upsert of p_2 is turned down until a restoring
  // patch has been applied.
  EXPECT_FALSE(catalog.catalogIndexProvider().upsert(Product::fromJson(patchOf("p_2", "สอง"))));
  // The deletion of p_2 counts as applied next to p_1, and the malformed p_3 makes up the
  // difference to 3.
  EXPECT_EQ(world.a.logger.lines().back(), "shop product patches applied: 2 / 3");

  ProductPatch restored = patchOf("p_2", "สอง");
  restored["deleted"] = false;
  set.assign("p_2", restored);
  store(kShop, set);
  Future<int> applied = bootstrap().applyShopProductPatches(kShop);
  settle(applied);
  EXPECT_EQ(applied.get(), 2);
  EXPECT_TRUE(index().byId("p_2"));
}

TEST_F(CatalogBootstrapTest, PatchesPulledDuringTheLoadAppearAfterTheReapply) {
  world.putDocument(kDoc, {{"storeId", kShop}, {"patches", {{"p_cloud", patchOf("p_cloud", "จากคลาวด์")}}}});
  int64_t revisionAtReady = -1;
  // Starts as true so that the test fails if the listener is never called with a ready catalogue.
  bool cloudProductAtReady = true;
  Subscription readiness = catalog.catalogReadyProvider.listen([&](bool isReady) {
    if (!isReady) return;
    revisionAtReady = catalog.catalogRevisionProvider.value();
    cloudProductAtReady = index().byId("p_cloud") != nullptr;
  });
  Future<void> preload = bootstrap().startCatalogPatchPreload(session.value().value());
  auto loading = load(coordinator.begin(session.value()), preload);
  settle(loading);
  settle(preload);
  // The result of this wait is not checked; if it runs out, the lookup of p_cloud below fails
  // instead.
  testing::advanceUntil(world.loop, [&] { return index().byId("p_cloud") != nullptr; });
  EXPECT_TRUE(ready());
  EXPECT_FALSE(cloudProductAtReady) << "the load itself saw no patches";
  EXPECT_TRUE(index().byId("p_cloud"));
  EXPECT_GT(catalog.catalogRevisionProvider.value(), revisionAtReady);
}

TEST_F(CatalogBootstrapTest, TheTillRunsBetweenSlicesOfAReapplyAndFindsWhatItScans) {
  // Four slices' worth of patches, so that the re-apply has to pause several times before it
  // reaches the last product.
  const int count = int(CatalogBootstrap::kSlicePatches) * 4;
  auto storeNamed = [&](const std::string& name) {
    ProductPatchSet set;
    for (int i = 0; i < count; ++i) set.assign("p_" + std::to_string(i), patchOf("p_" + std::to_string(i), name));
    store(kShop, set);
  };
  storeNamed("เดิม");
  settle(bootstrap().applyShopProductPatches(kShop));
  ASSERT_EQ(index().length(), size_t(count));

  storeNamed("ใหม่");
  Future<int> reapply = bootstrap().applyShopProductPatches(kShop);
  const std::string lastId = "p_" + std::to_string(count - 1);
  bool midway = false;
  bool scanned = false;
  // A till task on every turn: it must see the re-apply half done at least once.
  std::function<void()> tillTurn = [&] {
    if (reapply.isDone()) return;
    // The first product is renamed and the last is not, so this turn fell between two slices. Its
    // scan looks for the last product, which is still waiting for its patch.
    if (index().byId("p_0")->name == "ใหม่" && index().byId(lastId)->name == "เดิม") {
      midway = true;
      scanned = index().byBarcode("885" + std::to_string(count - 1)) != nullptr;
    }
    world.loop.post(tillTurn);
  };
  world.loop.post(tillTurn);
  settle(reapply);
  EXPECT_TRUE(midway);
  EXPECT_TRUE(scanned);
  EXPECT_EQ(reapply.get(), count);
  EXPECT_EQ(index().byId(lastId)->name, "ใหม่");
}

}  // namespace
}  // namespace tamberlo
