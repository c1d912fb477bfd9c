/*
 * Fills the catalogue when a shop opens. bootstrapCatalog seeds or empties the index, then lays
 * the stored product patches over it; afterPreload applies them once more when the preload has
 * ended. applyStored prepares the patches on a worker, then has them built into a separate index
 * when the live one is empty, or applied to the live one in short slices on the loop. Their stock
 * levels go to the ledger afterwards, spread over turns. Because the session or screen can change
 * during an await, the steps ask an Active callback again before they go on.
 */
#include "services/catalog/catalog_bootstrap.hpp"

#include <chrono>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/seed/demo_catalog_seed.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "services/stock_levels/stock_write_order.hpp"

namespace tamberlo {

namespace {

using PreparedList = std::shared_ptr<const std::vector<PreparedPatch>>;

// A slice stops at its count or after this long, whichever comes first.
constexpr auto kSliceTime = std::chrono::milliseconds(8);

// What the worker hands back to the loop. The prepared patches travel along so that they can still
// be applied to the live index if the built one cannot take its place.
struct BuiltIndex {
  std::shared_ptr<CatalogIndex> index;
  std::shared_ptr<PatchApplication> result;
  PreparedList prepared;
  std::exception_ptr failure;  // what was applied before it stays
};

// The demo seed stands under the shop's patches, so a patch's stock never
// replaces the seed's there: the levels of the stock edits are laid onto it
// instead, each unless a level the ledger stored later stands for it.
StoredStockLevels demoLevelsWithStockEdits(StoredStockLevels levels, const ProductPatchSet& patches) {
  for (const auto& [productId, patch] : patches) {
    const auto adjustment = patch.find("stockAdjustmentId");
    const auto stock = patch.find("stock");
    const auto updatedAt = patch.find("updatedAt");
    const auto deleted = patch.find("deleted");
    // Only a patch with a non-null adjustment id, a numeric stock and a text time counts as a
    // stock edit, and a deleted product's never does.
    if (adjustment == patch.end() || adjustment->is_null() || stock == patch.end() || !stock->is_number() ||
        updatedAt == patch.end() || !updatedAt->is_string() || (deleted != patch.end() && *deleted == true)) {
      continue;
    }
    const std::optional<DateTime> editedAt = DateTime::tryParse(updatedAt->get_ref<const std::string&>());
    // A level needs a time, so an edit whose time does not parse is passed over.
    if (!editedAt) continue;
    const auto stored = levels.find(productId);
    if (stored != levels.end() &&
        storedLevelStands(stored->second, updatedAt->get<std::string>(), stock->get<double>())) {
      continue;
    }
    // The edit brings its own time with it: where a stored 7 does not stand against an edit to 12,
    // the entry becomes 12, dated at the edit.
    levels[productId] = {.level = stock->get<double>(), .at = *editedAt};
  }
  return levels;
}

}  // namespace

CatalogBootstrap::CatalogBootstrap(CatalogBootstrapContext context, CatalogBootstrapSteps steps)
    : context_(context), steps_(std::move(steps)) {
  // The lambda holds this object, so it must not be called once the object is gone.
  catalogPatchPreloadProvider = [this](std::string storeId) { return pullPatches(std::move(storeId)); };
}

// Reads the session afresh on each call, so asking again after an await notices a sign-out or a
// change of shop.
bool CatalogBootstrap::signedInto(const std::string& storeId) const {
  const auto& session = context_.session.value();
  return session && session->storeId == storeId;
}

Future<void> CatalogBootstrap::pullPatches(std::string storeId) {
  const ShopCloudSyncResult result = co_await context_.patches.pullFromCloud(storeId);
  // The pull reports failure in its result; throwing makes whoever awaits this future see it.
  // startCatalogPatchPreload catches it and logs a line.
  if (!result.ok) throw StateError("Product patch cloud sync unavailable");
}

// Puts the starting products into the index and the ledger. Outside the demo the list is empty,
// which clears the index, so that applyStored can take its off-loop path. The stored levels are
// laid on before either is filled, so both get the same number: a seeded 10 with a stored 7 is 7
// in both.
void CatalogBootstrap::fill(const StoreSession& session, bool demo, const StoredStockLevels& levels) {
  CatalogIndex& index = context_.catalog.catalogIndexProvider();
  std::vector<Product> products = demo ? seedProducts(session.storeId, context_.clock) : std::vector<Product>();
  for (Product& product : products) {
    if (auto stored = levels.find(product.id); stored != levels.end()) product.stock = stored->second.level;
  }
  index.replaceAll(products);
  context_.ledger.hydrateFrom(products);
  context_.catalog.categoriesProvider.set(demo ? seedCategories(session.storeId) : std::vector<Category>());
}

// Each await may let a newer run start, so active() is asked after each one and a stale run ends
// before it writes to the shared providers again.
Future<void> CatalogBootstrap::bootstrapCatalog(StoreSession session, CatalogBootstrapRun run, OnStatus onStatus,
                                                Future<void> preload, Active screenPresent) {
  // Captured by value, since afterPreload and the image job still ask it after this coroutine has
  // ended. A missing screenPresent counts as present.
  Active active = [run, screenPresent] { return (!screenPresent || screenPresent()) && run.isCurrent(); };
  auto status = [&onStatus](const std::string& text) {
    if (onStatus) onStatus(text);
  };
  if (!active()) co_return;
  CatalogProviders& catalog = context_.catalog;
  // Goes back to true only after the patches were applied; a run that ends early leaves it to the
  // run that replaced it.
  catalog.catalogReadyProvider.set(false);
  catalog.catalogBootstrapErrorProvider.set(std::nullopt);
  catalog.catalogIndexProvider().bindStore(session.storeId);
  const bool partner = steps_.isPartnerShop && steps_.isPartnerShop(session);
  // The partner check comes first, so a partner shop is never filled with the demo seed.
  const bool demo = !partner && DemoShop::isDemo(session.storeId);
  status("กำลังเตรียมแคตตาล็อก…");
  auto seedLevels = std::make_shared<const StoredStockLevels>();
  if (demo) {
    seedLevels = co_await storedLevels(session.storeId);
    if (!active()) co_return;
    seedLevels = co_await withDemoStockEdits(session.storeId, seedLevels);
    if (!active()) co_return;
  }
  fill(session, demo, *seedLevels);
  if (steps_.loadCategoryOrder) {
    Future<void> categories = steps_.loadCategoryOrder(session.storeId, active);
    co_await categories;
  }
  if (!active()) co_return;
  if (steps_.loadShelfOrder) {
    Future<void> shelves = steps_.loadShelfOrder(session.storeId, active);
    co_await shelves;
  }
  if (!active()) co_return;
  // Set after the check above, so a stale run cannot replace the queue of a newer one.
  catalogMergeQueueProvider.set(CatalogMergeQueue{session.storeId});
  if (partner) {
    status("กำลังโหลดสินค้าจากไฟล์ร้าน…");
    if (steps_.ensurePlatformReady) steps_.ensurePlatformReady();
    // From here the partner step has the run and the preload; this method neither applies patches
    // nor sets the ready flag for such a shop.
    if (steps_.applyPartnerSeed) steps_.applyPartnerSeed(session, run, preload);
    co_return;
  }
  status("กำลังดึงรูปสินค้า…");
  Future<int> applied = applyShopProductPatches(session.storeId, active);
  co_await applied;
  if (!active()) co_return;
  // Applying answers 0 instead of throwing when it fails, so the catalogue becomes ready even if
  // no patch could be read.
  catalog.catalogReadyProvider.set(true);
  if (demo) co_return;
  // Not awaited, so a slow preload does not hold up the boot. It catches its own failures, as
  // nobody is left to receive them.
  afterPreload(session.storeId, preload, active);
  if (steps_.ensurePlatformReady) steps_.ensurePlatformReady();
  autoPullCentralImages(active);
}

// Without them the patches' and the seed's stock stand: a failed read is
// told in a debug line and stops nothing.
Future<std::shared_ptr<const StoredStockLevels>> CatalogBootstrap::storedLevels(std::string storeId) {
  std::shared_ptr<const StoredStockLevels> levels;
  std::exception_ptr failure;
  if (context_.levels) {
    try {
      levels = co_await context_.levels->load(storeId);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) context_.logger.debug("stored stock levels unavailable: " + errorText(failure));
  // The answer is never null, even without a level store, so callers dereference it unchecked.
  co_return levels ? levels : std::make_shared<const StoredStockLevels>();
}

// A set that does not read leaves the stored levels as they are; applying
// the patches tells of it.
Future<std::shared_ptr<const StoredStockLevels>> CatalogBootstrap::withDemoStockEdits(
    std::string storeId, std::shared_ptr<const StoredStockLevels> levels) {
  std::optional<ProductPatchSet> patches;
  try {
    patches = co_await context_.patches.loadAll(storeId);
  } catch (...) {
  }
  if (!patches) co_return levels;
  // The loaded levels are shared and const, so the edits go onto a copy.
  co_return std::make_shared<const StoredStockLevels>(demoLevelsWithStockEdits(*levels, *patches));
}

// The first apply used what was stored at that time; this one picks up patches the preload has
// added since. If the preload fails, the second apply is skipped and the first one's result stays.
Future<void> CatalogBootstrap::afterPreload(std::string storeId, Future<void> preload, Active active) {
  std::exception_ptr failure;
  try {
    co_await preload;
    if (active()) {
      Future<int> applied = applyShopProductPatches(storeId, active);
      co_await applied;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("background catalog preload unavailable (" + errorTypeName(failure) + ")");
}

// A failed pull ends as a debug line, so whoever awaits this goes on with the patches already
// stored.
Future<void> CatalogBootstrap::startCatalogPatchPreload(StoreSession session) {
  if (DemoShop::isDemo(session.storeId)) co_return;
  std::exception_ptr failure;
  try {
    Future<void> pulled = catalogPatchPreloadProvider(session.storeId);
    co_await pulled;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("catalog patch preload unavailable (" + errorTypeName(failure) + ")");
}

// Turns any failure into a debug line and 0, so callers cannot tell it from a set that had nothing
// to apply.
Future<int> CatalogBootstrap::applyShopProductPatches(std::string storeId, Active authorize) {
  if (authorize && !authorize()) co_return 0;
  std::exception_ptr failure;
  int applied = 0;
  try {
    applied = co_await applications_.run<int>([this, storeId, authorize] { return applyStored(storeId, authorize); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // No stack in standard C++20: the error's type stands in its place.
    context_.logger.debug("applyShopProductPatches failed: " + errorText(failure) + "\n" + errorTypeName(failure));
    co_return 0;
  }
  co_return applied;
}

Future<int> CatalogBootstrap::applyStored(std::string storeId, Active authorize) {
  // Only the worker keeps the set, so the last reference dies there.
  auto set = std::make_shared<const ProductPatchSet>(co_await context_.patches.loadAll(storeId));
  // Asked again because the till may have signed out or changed shops while the patches were
  // loading.
  if ((authorize && !authorize()) || !signedInto(storeId) || set->empty()) co_return 0;
  const size_t total = set->size();
  // Read with the patches, so that a level stored after the patch wins.
  auto levels = co_await storedLevels(storeId);
  // Freeing a large catalogue's patches, or what applying them gave, takes
  // a long turn of its own: whoever lets go last, they are freed off the loop.
  Future<PreparedList> preparing = runInBackground(
      context_.scheduler,
      [&scheduler = context_.scheduler, set = std::move(set), storeId, levels = std::move(levels),
       translate = steps_.translateIds ? steps_.translateIds() : PatchIdTranslation()]() mutable -> PreparedList {
        // translate was worked out on the loop when the lambda was made; the worker only uses the
        // result.
        PreparedList prepared = freedOffLoop(scheduler, preparePatches(*set, storeId, translate, *levels));
        set.reset();
        levels.reset();
        return prepared;
      });
  PreparedList prepared = co_await preparing;
  // The finished future keeps a copy of the list. Replacing it drops that reference, so the list
  // is not held here while the patches are applied.
  preparing = Future<PreparedList>();
  std::shared_ptr<PatchApplication> result;
  // With no products to preserve, a whole index can be built on the worker and moved in. A filled
  // one has to be changed in place, on the loop.
  if (context_.catalog.catalogIndexProvider().length() == 0) {
    result = co_await applyOffLoop(std::move(prepared));
  } else {
    result = co_await applyInSlices(std::move(prepared), authorize);
  }
  for (const auto& line : result->debugLines) context_.logger.debug(line);
  // The last slice of patches had this turn.
  if (result->stockLevels.size() > kSlicePatches) co_await nextLoopTurn(context_.scheduler);
  // Comes before the touch, so that whoever reacts to the changed catalogue finds the ledger's
  // levels already set.
  co_await setStockLevels(result);
  if (result->applied > 0) touchCatalog(context_.catalog);
  context_.logger.debug("shop product patches applied: " + std::to_string(result->applied) + " / " +
                        std::to_string(total));
  co_return result->applied;
}

Future<std::shared_ptr<PatchApplication>> CatalogBootstrap::applyOffLoop(PreparedList prepared) {
  CatalogIndex& index = context_.catalog.catalogIndexProvider();
  // The worker changes this separate index, never the live one, which the loop may use meanwhile.
  std::shared_ptr<CatalogIndex> base = freedOffLoop(context_.scheduler, index.withoutProducts());
  // Handed back in a box that the loop empties: the future keeps a copy of
  // what it delivers.
  Future<std::shared_ptr<BuiltIndex>> building = runInBackground(
      context_.scheduler, [&scheduler = context_.scheduler, base, prepared = std::move(prepared)]() mutable {
        auto built = std::make_shared<BuiltIndex>(
            BuiltIndex{base, freedOffLoop(scheduler, PatchApplication()), prepared, nullptr});
        try {
          for (const auto& patch : *prepared) applyPreparedPatch(*base, patch, *built->result);
        } catch (...) {
          // A patch that throws ends the loop here, but the box still goes back with the patches
          // applied before it.
          built->failure = std::current_exception();
        }
        base->leaveRoomToChange();
        prepared.reset();
        base.reset();
        return built;
      });
  std::shared_ptr<BuiltIndex> box = co_await building;
  building = Future<std::shared_ptr<BuiltIndex>>();
  BuiltIndex built = std::move(*box);
  // The loop kept running during the build, so the live index is looked at again: moving the built
  // one over it now would lose products added in the meantime.
  if (index.length() != 0 || index.storeId() != built.index->storeId()) {
    // Filled meanwhile: apply over it like over any filled index.
    co_return co_await applyInSlices(std::move(built.prepared), nullptr);
  }
  index = std::move(*built.index);
  // Rethrown on the loop after the move, so the earlier patches stay and applyShopProductPatches
  // logs the failure.
  if (built.failure) std::rethrow_exception(built.failure);
  co_return built.result;
}

// Holding the result by shared pointer keeps the levels alive across the turns this gives up.
Future<void> CatalogBootstrap::setStockLevels(std::shared_ptr<const PatchApplication> result) {
  const auto& levels = result->stockLevels;
  // Growing a table of a large shop's levels takes a long turn by itself.
  context_.ledger.reserve(levels.size());
  size_t next = 0;
  while (next < levels.size()) {
    const auto sliceEnd = std::chrono::steady_clock::now() + kSliceTime;
    while (next < levels.size()) {
      context_.ledger.set(levels[next].first, levels[next].second);
      // The clock is read only at every 256th level, to keep the check cheap: 1000 levels read it
      // at 256, 512 and 768.
      if (++next % 256 == 0 && std::chrono::steady_clock::now() >= sliceEnd) break;
    }
    // Gives up the turn only while levels remain, so a short list finishes without waiting.
    if (next < levels.size()) co_await nextLoopTurn(context_.scheduler);
  }
}

Future<std::shared_ptr<PatchApplication>> CatalogBootstrap::applyInSlices(PreparedList prepared, Active authorize) {
  std::shared_ptr<PatchApplication> result = freedOffLoop(context_.scheduler, PatchApplication());
  const auto& patches = *prepared;
  size_t next = 0;
  while (next < patches.size()) {
    // A long apply stops when the till no longer wants it.
    if (next > 0 && authorize && !authorize()) break;
    const auto sliceEnd = std::chrono::steady_clock::now() + kSliceTime;
    const size_t sliceStop = std::min(patches.size(), next + kSlicePatches);
    // Fetched anew for each slice, so no reference to the index is kept across an await.
    CatalogIndex& index = context_.catalog.catalogIndexProvider();
    while (next < sliceStop) {
      applyPreparedPatch(index, patches[next++], *result);
      // Time is checked at every 32nd patch, so a slice can overrun its limit by the patches up to
      // the next check.
      if (next % 32 == 0 && std::chrono::steady_clock::now() >= sliceEnd) break;
    }
    if (next < patches.size()) co_await nextLoopTurn(context_.scheduler);
  }
  // A stopped apply still answers what it did, and applyStored then sets the levels of those
  // patches.
  co_return result;
}

Future<void> CatalogBootstrap::autoPullCentralImages(Active active) {
  auto wanted = [active] { return !active || active(); };
  if (!wanted()) co_return;
  const auto& session = context_.session.value();
  if (!session) co_return;
  // Copied because the job runs later, when the session may be gone or belong to another shop.
  const std::string storeId = session->storeId;
  std::exception_ptr failure;
  // Nothing here waits for the job's first run: a job the till scheduler
  // drops unrun would leave this frame waiting on itself for good.
  try {
    auto job = [this, active, storeId]() -> Future<void> { return imageJob(active, storeId); };
    context_.till.scheduleBackground(job, std::chrono::milliseconds(0), "catalog.image_sync",
                                     TillScheduler::BackgroundOptions{.retry = std::chrono::milliseconds(2000)});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    context_.logger.debug("auto-pull central images failed: " + errorText(failure) + "\n" + errorTypeName(failure));
}

Future<void> CatalogBootstrap::imageJob(Active active, std::string storeId) {
  // The job can start long after it was scheduled, so the conditions are checked again here, and
  // the shop must still be the one it was made for.
  if ((active && !active()) || !signedInto(storeId) || !steps_.syncCentralImages) co_return;
  Future<AutoImageSyncResult> syncing = steps_.syncCentralImages(active);
  // A failed sync is not caught here; it leaves through the job's future to the scheduler.
  const AutoImageSyncResult report = co_await syncing;
  if (report.pulled > 0 || report.contributed > 0) {
    context_.logger.debug("boot image sync: pulled=" + std::to_string(report.pulled) +
                          " pushed=" + std::to_string(report.contributed));
  }
}

}  // namespace tamberlo
