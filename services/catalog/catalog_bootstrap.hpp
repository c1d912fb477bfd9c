#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/serial_chain.hpp"
#include "core/till/till_scheduler.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_bootstrap_coordinator.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/central_images.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/catalog/product_patch_application.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"

namespace tamberlo {

// Published by every load that got as far as the orders.
struct CatalogMergeQueue {
  std::string storeId;
  bool operator==(const CatalogMergeQueue&) const = default;
};

// The load's calls into the rest of the catalogue; a step left empty does
// nothing (no partner shop, no central images, no layout aliases).
struct CatalogBootstrapSteps {
  using Active = std::function<bool()>;
  std::function<Future<void>(std::string storeId, Active active)> loadCategoryOrder;
  std::function<Future<void>(std::string storeId, Active active)> loadShelfOrder;
  std::function<bool(const StoreSession& session)> isPartnerShop;
  std::function<Future<void>(StoreSession session, CatalogBootstrapRun run, Future<void> preload)> applyPartnerSeed;
  std::function<Future<void>()> ensurePlatformReady;
  // The automatic central-image job (600 s, with contribution).
  std::function<Future<AutoImageSyncResult>(Active active)> syncCentralImages;
  // The partner-shop layout's id translation as the catalogue is now, taken
  // on the loop for each application: it runs on a worker.
  std::function<PatchIdTranslation()> translateIds;
};

struct CatalogBootstrapContext {
  CatalogProviders& catalog;
  StockLedger& ledger;
  const StateHolder<std::optional<StoreSession>>& session;
  ShopProductPatchStore& patches;
  Scheduler& scheduler;
  Clock& clock;
  Logger& logger;
  TillScheduler& till;
  // The levels the ledger stored; none: the patches' and the seed's stand.
  StockLevelStore* levels = nullptr;
};

// The boot page's catalogue load: binds and fills the index for the signed-in
// shop, loads the orders, applies the stored product patches and raises the
// ready flag, then completes the catalogue in the background. A product's
// stored level (StockLevelStore) stands over the seed's stock, and over a
// patch's where it is newer. A large shop's
// patches are decoded and, into an empty index, indexed off the loop; over a
// filled index they apply a slice per turn so the till stays responsive.
class CatalogBootstrap {
 public:
  using Active = std::function<bool()>;
  using OnStatus = std::function<void(const std::string& status)>;

  explicit CatalogBootstrap(CatalogBootstrapContext context, CatalogBootstrapSteps steps = {});

  StateHolder<std::optional<CatalogMergeQueue>> catalogMergeQueueProvider;
  // Pulls a shop's patches from the cloud.
  std::function<Future<void>(std::string storeId)> catalogPatchPreloadProvider;

  // `screenPresent` says whether the calling page is still there.
  Future<void> bootstrapCatalog(StoreSession session, CatalogBootstrapRun run, OnStatus onStatus, Future<void> preload,
                                Active screenPresent);
  // Never fails.
  Future<void> startCatalogPatchPreload(StoreSession session);
  // The number of patches that took effect; 0 when stopped or failed.
  Future<int> applyShopProductPatches(std::string storeId, Active authorize = nullptr);
  // Schedules the image job in the background, to run again after a failure.
  Future<void> autoPullCentralImages(Active active);

  // Patches applied in one turn of the loop over a filled index, at most.
  static constexpr size_t kSlicePatches = 512;

 private:
  Future<void> afterPreload(std::string storeId, Future<void> preload, Active active);
  Future<void> pullPatches(std::string storeId);
  Future<std::shared_ptr<const StoredStockLevels>> storedLevels(std::string storeId);
  // The demo seed's levels with the shop's stock edits laid over them.
  Future<std::shared_ptr<const StoredStockLevels>> withDemoStockEdits(std::string storeId,
                                                                      std::shared_ptr<const StoredStockLevels> levels);
  Future<int> applyStored(std::string storeId, Active authorize);
  // Fills the empty index off the loop and moves it in.
  Future<std::shared_ptr<PatchApplication>> applyOffLoop(std::shared_ptr<const std::vector<PreparedPatch>> prepared);
  Future<std::shared_ptr<PatchApplication>> applyInSlices(std::shared_ptr<const std::vector<PreparedPatch>> prepared,
                                                          Active authorize);
  // A large shop has 100,000 levels to set: a slice of them per turn.
  Future<void> setStockLevels(std::shared_ptr<const PatchApplication> result);
  Future<void> imageJob(Active active, std::string storeId);
  bool signedInto(const std::string& storeId) const;
  void fill(const StoreSession& session, bool demo, const StoredStockLevels& levels);

  CatalogBootstrapContext context_;
  CatalogBootstrapSteps steps_;
  // One application at a time, each reading the set when its turn comes: a
  // slow one that read an older set never finishes after a newer one.
  SerialChain applications_;
};

}  // namespace tamberlo
