#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/central_product.hpp"
#include "domain/models/platform_admin/platform_branch.hpp"
#include "domain/models/platform_admin/platform_settings.hpp"
#include "domain/models/platform_admin/platform_shop.hpp"
#include "platform/async/future.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/central/central_barcode_map.hpp"
#include "services/catalog/central/central_rows.hpp"

namespace tamberlo {

struct PlatformStoreParts {
  Preferences& preferences;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
  // The approved pull reads here; none: no cloud, the pull fails quietly.
  CloudDocuments* documents = nullptr;
  // The cloud client has been initialised; none: whenever `documents` is given.
  std::function<bool()> cloudAvailable;
  // The seed asset's gzip bytes; called on a worker, throws when missing.
  std::function<Bytes()> readSeedAsset;
};

// The one store of what belongs to no shop: the platform directory of shops
// and branches, the platform settings, and the central product catalogue
// (the shipped seed, the approved entries of the cloud and their cache).
// A large seed is read, parsed and indexed on a worker and swapped in; the
// barcode map of the central catalogue is kept with it, built again after a
// change (off the loop for a large catalogue) while the former one answers.
class PlatformStore {
 public:
  static constexpr const char* kTakenIdPrefix = "รหัสร้านนี้มีอยู่แล้ว: ";
  static constexpr int kSeedVersion = 3;
  static constexpr size_t kMaxStoredCatalogRows = 800;
  static constexpr size_t kReadyProducts = 1000;
  static constexpr int kApprovedPageSize = 500;
  static constexpr std::chrono::milliseconds kApprovedPageTimeout{8000};
  static constexpr std::chrono::minutes kApprovedFreshFor{5};
  static constexpr const char* kApprovedCollection = "centralCatalogApproved";
  // Up to this many central products the barcode map is built at once, on
  // the loop; a larger catalogue's on a worker.
  static constexpr size_t kLoopMapRows = 20000;

  explicit PlatformStore(PlatformStoreParts parts);
  PlatformStore(const PlatformStore&) = delete;
  PlatformStore& operator=(const PlatformStore&) = delete;

  // Reads the directory and the catalogue once; every later call answers
  // the same task.
  Future<void> hydrate();
  // Hydration, a full seed and a fresh approved pull: before any central lookup.
  Future<void> ensureReady();
  // The number of rows loaded, 0 on failure. One load at a time: a call
  // during a load shares it.
  Future<int> loadFennockSeedCatalog();
  // Single-flight, and fresh for 5 minutes after a successful pull.
  Future<void> refreshApprovedCatalog();

  // Sorted by name (code units), newest shop first, branches by shop, head
  // office first, then code.
  std::vector<CentralProduct> centralProducts() const;
  std::vector<PlatformShop> shops() const;
  std::vector<PlatformBranch> branches() const;
  const PlatformSettings& settings() const { return settings_; }
  // Every approved product, then every central product: the same product
  // may come twice, and lookups keep the first.
  void forEachCentralUnsorted(const std::function<void(const CentralProduct&)>& visit) const;
  size_t centralCount() const;
  size_t centralImageCount() const;
  size_t approvedCount() const { return approved_.size(); }

  // The barcode map of the central products as they are now, or as they
  // were before the last change while the new map is still being built.
  std::shared_ptr<const CentralBarcodeMap> centralBarcodeMap() const { return map_; }
  // The map of the current products, once built.
  Future<std::shared_ptr<const CentralBarcodeMap>> currentBarcodeMap();
  // Bytes held by the central catalogue and its map (an estimate).
  size_t centralMemoryBytes() const;

  // A new directory entry with its head-office branch. StateError
  // "รหัสร้านนี้มีอยู่แล้ว: " + id when the id is taken.
  Future<PlatformShop> registerShop(std::string email, std::string shopName, std::string ownerName, std::string phone,
                                    std::string requestedId);
  Future<void> upsertShop(PlatformShop shop);
  // A head office demotes the shop's previous one.
  Future<void> upsertBranch(PlatformBranch branch);

  // Told after hydration, seed loads, approved pulls and directory changes.
  Subscription listen(std::function<void()> listener);

 private:
  Future<void> doHydrate();
  void readStoredKeys();
  void restoreSampleDirectory();
  void storeBuiltInProducts();
  Future<int> runSeedLoad();
  // The seed version and the catalogue key after a seed load; answers
  // whether the version was stored.
  Future<bool> recordSeedLoaded();
  Future<void> pullApprovedCatalog();
  void readApprovedCache();
  Future<std::vector<CentralProduct>> pullApprovedPages();
  // Into the central products: replaces a row of the same id in its place.
  void putCentral(CentralProduct product);
  // The central products alone, in their order.
  void forEachCentral(const std::function<void(const CentralProduct&)>& visit) const;
  void centralChanged();
  void buildMap();
  void finishMap(std::shared_ptr<const CentralBarcodeMap> map, uint64_t version);
  bool cloudReady() const;
  void persistCatalog();
  Future<void> persistShops();
  Future<void> persistBranches();
  Future<void> writeText(std::string_view key, std::optional<std::string> text);
  // Commits after the writes before it; answers once done, never failing.
  Future<void> writeInOrder(std::vector<std::pair<std::string, std::string>> entries,
                            std::vector<std::string> removals);
  Future<void> commitAfter(Future<void> before, std::vector<std::pair<std::string, std::string>> entries,
                           std::vector<std::string> removals);
  void notify() {
    revision_.update([](int64_t r) { return r + 1; });
  }

  PlatformStoreParts parts_;
  std::vector<PlatformShop> shops_;
  std::vector<PlatformBranch> branches_;
  PlatformSettings settings_;
  // The central products: the seed's rows, shared with the workers, and
  // the rows set on the loop since (cache, built-ins, approved), which
  // replace a seed row of their id in its place or follow the seed's rows.
  std::shared_ptr<const CentralRows> seedRows_;
  InsertionOrderedMap<CentralProduct> loopRows_;
  InsertionOrderedMap<CentralProduct> approved_;
  std::optional<Future<void>> pull_;
  std::optional<std::chrono::milliseconds> lastPull_;
  std::optional<Future<void>> hydration_;
  std::optional<Future<int>> seedLoad_;
  Future<void> writes_ = Future<void>::done();
  std::shared_ptr<const CentralBarcodeMap> map_;
  uint64_t centralVersion_ = 0;
  uint64_t mapVersion_ = 0;
  bool mapBuilding_ = false;
  bool mapScheduled_ = false;
  // Posted tasks and workers' answers find the store gone through it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<Promise<std::shared_ptr<const CentralBarcodeMap>>> mapWaiters_;
  StateHolder<int64_t> revision_{0};
};

}  // namespace tamberlo
