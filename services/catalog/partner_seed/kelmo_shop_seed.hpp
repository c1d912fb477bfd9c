#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_bootstrap.hpp"
#include "services/catalog/catalog_bootstrap_coordinator.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/central/platform_store.hpp"
#include "services/catalog/central_images.hpp"
#include "services/catalog/csv/product_csv.hpp"
#include "services/catalog/images/product_image_cache.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

struct KelmoShopSeedParts {
  CatalogProviders& catalog;
  StockLedger& ledger;
  const StateHolder<std::optional<StoreSession>>& session;
  ShelfState& shelf;
  CatalogBootstrap& bootstrap;
  PlatformStore& platform;
  CentralImages& images;
  ProductImageCache& imageCache;
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  // The seed document is read here; none: no cloud.
  CloudDocuments* documents = nullptr;
  std::function<bool()> cloudAvailable;
  // Hydrates the member store and publishes the shop's members.
  std::function<Future<void>(std::string storeId)> publishMembers;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
};

// The partner shop's catalogue: one product CSV published in the cloud
// document `shopCatalogSeed/{partner code}`, verified by digest and row
// count and kept on the device, turned into the till's products and
// categories with ids hashed from their barcodes and names.
class KelmoShopSeed {
 public:
  static constexpr const char* kSeedCollection = "shopCatalogSeed";
  static constexpr const char* kSeedSchema = "catalog_seed_v1";
  static constexpr size_t kMaxBase64Chars = 716800;
  static constexpr size_t kMaxCsvBytes = 8388608;
  static constexpr size_t kMaxRows = 12000;
  static constexpr std::chrono::milliseconds kCloudReadTimeout{5000};
  static constexpr size_t kRowsBetweenYields = 400;
  static constexpr const char* kWrongShop = "แคตตาล็อกไม่ตรงร้าน";
  static constexpr const char* kBadSize = "ขนาดแคตตาล็อกไม่ถูกต้อง";
  static constexpr const char* kBadDigest = "ตรวจสอบไฟล์สินค้าไม่ผ่าน";
  static constexpr const char* kBadRows = "ข้อมูลสินค้าไม่ครบหรือไม่ถูกต้อง";
  static constexpr const char* kNoRows = "ยังไม่มีข้อมูลสินค้าในเครื่อง กรุณาเชื่อมต่ออินเทอร์เน็ตแล้วลองอีกครั้ง";
  static constexpr const char* kSeedFailed = "โหลดข้อมูลสินค้าของร้านไม่สำเร็จ กรุณาตรวจการเชื่อมต่อแล้วลองอีกครั้ง";

  using Rows = std::shared_ptr<const std::vector<ProductCsvRow>>;
  // The seed document's fields, or none when there is no document.
  using ReadCloud = std::function<Future<std::optional<nlohmann::ordered_json>>()>;
  using RowsLoader = std::function<Future<Rows>(std::string storeId)>;
  using Screen = std::function<bool()>;

  explicit KelmoShopSeed(KelmoShopSeedParts parts);
  KelmoShopSeed(const KelmoShopSeed&) = delete;
  KelmoShopSeed& operator=(const KelmoShopSeed&) = delete;

  // The cloud's verified copy (stored on the device), else the device's.
  // FormatError "แคตตาล็อกไม่ตรงร้าน" for another shop, StateError when
  // neither gives rows. `storeId` defaults to the partner shop code.
  Future<Rows> loadKelmoProductRows(ReadCloud readCloud = nullptr, std::optional<std::string> storeId = std::nullopt);
  // The document's checks in order; a FormatError with the first failed
  // one's message. Slow for a full seed: the loader runs it on a worker.
  static std::vector<ProductCsvRow> decodeKelmoCatalogSnapshot(const nlohmann::ordered_json& fields);
  // Fills the index, categories, stock, orders, patches, photos and members
  // of a partner-shop session. Never fails: a failure is logged and, while
  // the run is current and the catalogue not ready, shown as the load error.
  // It stops silently once the page is gone or the run is no longer current.
  Future<void> applyKelmoShopSeed(StoreSession session, CatalogBootstrapRun run, Future<void> preload,
                                  Screen screen = nullptr);

  // The rows loader the seed path uses.
  RowsLoader kelmoCatalogRowsLoaderProvider;

 private:
  Future<void> seed(StoreSession session, std::function<bool()> active, Future<void> preload, Screen screen);
  Future<std::optional<nlohmann::ordered_json>> readSeedDocument();
  Future<Rows> decodeOffLoop(nlohmann::ordered_json fields);
  void saveSnapshot(const nlohmann::ordered_json& fields);

  KelmoShopSeedParts parts_;
};

}  // namespace tamberlo
