#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/catalog/central_product.hpp"
#include "domain/models/catalog/product.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/central/catalog_contribution_store.hpp"
#include "services/catalog/central/platform_store.hpp"
#include "services/catalog/images/product_image_cache.hpp"
#include "services/catalog/product_id_list.hpp"

namespace tamberlo {

struct AutoImageSyncResult {
  int pulled = 0;        // products that got a central photo
  int contributed = 0;   // contributions queued
  bool skipped = false;  // the throttle, a running job, the demo shop or a gone screen

  static constexpr AutoImageSyncResult skippedResult() { return {0, 0, true}; }
  bool operator==(const AutoImageSyncResult&) const = default;
};

struct CentralSyncResult {
  int queued = 0;
  bool operator==(const CentralSyncResult&) const = default;
};

struct CentralImagesParts {
  CatalogProviders& catalog;
  const StateHolder<std::optional<StoreSession>>& session;
  PlatformStore& platform;
  CatalogContributionStore& contributions;
  ProductImageCache& images;
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
};

// The shop's catalogue and the central catalogue, both ways: photos from
// the centre for products without one (or whose photo the centre gave and
// has changed since), kept in the shop's image cache; the shop's products
// offered to the centre as contributions; and the lookup by barcode of the
// product editor and the quick-add form. Central photos reach only the
// index and the device's cache, never a product patch or a cloud document.
//
// A `Screen` says whether the calling screen is still there (none: always);
// every operation checks it, and that the signed-in shop is the one it
// started with, after each wait, and stops with its empty result otherwise.
// Walks over the shop's products give the loop its turn every few ms.
class CentralImages {
 public:
  using Screen = std::function<bool()>;

  explicit CentralImages(CentralImagesParts parts);
  CentralImages(const CentralImages&) = delete;
  CentralImages& operator=(const CentralImages&) = delete;

  // Cache, pull and, with `contribute`, the contribution, as one job at a
  // time for the whole program. A call meeting a running job waits for it
  // and reports skipped; so does one within `minimumInterval` of the last
  // successful job (zero: never). A failure leaves the last finish as it was.
  Future<AutoImageSyncResult> autoSyncCentralImages(Screen screen, std::chrono::milliseconds minimumInterval,
                                                    bool contribute);
  // Products without a photo take the cached photo of one of their barcode keys.
  Future<int> applyCachedProductImages(Screen screen);
  // Products that got a central photo.
  Future<int> pullCentralImagesForMissing(Screen screen);
  Future<CentralSyncResult> contributeShopCatalogToCentral(Screen screen);
  // After the product editor or the quick-add form saved `product`; callers
  // start it without waiting.
  Future<void> contributeProductEditToCentral(Product product, Screen screen = nullptr);
  // The central product a typed or scanned code finds, from the platform
  // store's current data; none for a blank code.
  std::optional<CentralProduct> lookupCentralProductByBarcode(std::string_view code) const;

 private:
  Future<AutoImageSyncResult> runAutoSync(Screen screen, bool contribute);
  std::string sessionShop() const;
  bool stillFor(const Screen& screen, const std::string& storeId) const;
  Future<std::shared_ptr<const ProductIdList>> listProductIds();
  CatalogContribution contributionOf(const Product& product, const StoreSession& session,
                                     const std::string& source) const;
  Future<void> storeOrigin(std::string storeId, std::shared_ptr<const nlohmann::json> origin);
  Future<void> mergeShopPhotos(std::string storeId, Screen screen);

  CentralImagesParts parts_;
  // The throttle of the automatic job, shared by every caller and shop.
  std::optional<Future<AutoImageSyncResult>> running_;
  uint64_t runningJob_ = 0;
  std::optional<std::chrono::milliseconds> lastFinish_;
};

}  // namespace tamberlo
