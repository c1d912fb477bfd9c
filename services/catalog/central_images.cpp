/*
 * Moves photos and product data between a shop's catalogue index and the central catalogue. The
 * automatic job fills products from the image cache, then from the centre, and on request queues
 * the shop's products as contributions. An origin record in the preferences remembers which photo
 * the centre gave for a barcode, so a later pull can tell a central photo from the shop's own. The
 * long walks list the product ids first and look them up one by one, because other tasks may
 * change the index whenever a walk yields.
 */
#include "services/catalog/central_images.hpp"

#include "platform/async/off_loop.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/async/loop_slice.hpp"
#include "services/catalog/central/central_barcode_map.hpp"
#include "services/catalog/central/central_rows.hpp"

namespace tamberlo {
namespace {

// The origin record is keyed by barcode: an ordered object looks its keys
// up one by one, far too slow for a shop's tens of thousands of barcodes.
using OriginJson = nlohmann::json;

// A walk over cold memory: a short slice leaves room for a page fault.
constexpr std::chrono::milliseconds kIdSlice{4};

// Origin records above this many characters are read and written off the loop.
constexpr size_t kLoopOriginChars = 200000;

// Only the first barcode counts: a blank one in front gives an empty string even when a later one
// is filled. The result is both the key of the origin record and the barcode of a contribution, so
// the two stay comparable only while they share this trimming.
std::string firstBarcode(const Product& product) {
  return product.barcodes.empty() ? std::string() : trimWhitespace(product.barcodes.front());
}

bool screenPresent(const CentralImages::Screen& screen) { return !screen || screen(); }

// The cached photo of the first barcode key that has one.
std::optional<std::string> cachedPhoto(const Product& product, const ProductImageCacheMap& cache) {
  // Barcodes are tried in the product's order, and for each one its keys in theirs. An empty
  // cached photo counts as a miss, so the search goes on to the next key.
  for (const std::string& barcode : product.barcodes) {
    for (const std::string& key : centralBarcodeKeys(barcode)) {
      auto found = cache.find(key);
      if (found != cache.end() && !found->second.empty()) return found->second;
    }
  }
  return std::nullopt;
}

// Parsing runs with exceptions off, so malformed text yields a discarded value. That is not an
// object either, and both cases end in the one StateError.
OriginJson decodeOrigin(const std::string& text) {
  OriginJson origin = OriginJson::parse(text, nullptr, false);
  if (!origin.is_object()) throw StateError("central image origin is not an object");
  return origin;
}

}  // namespace

CentralImages::CentralImages(CentralImagesParts parts) : parts_(parts) {}

std::string CentralImages::sessionShop() const {
  // Signed out gives an empty id, so a job begun for a shop fails its next stillFor check after a
  // sign-out.
  const auto& session = parts_.session.value();
  return session ? session->storeId : std::string();
}

bool CentralImages::stillFor(const Screen& screen, const std::string& storeId) const {
  return screenPresent(screen) && sessionShop() == storeId;
}

// Listing the ids walks the whole index, cold in the cache: a slice a turn,
// over the products as they stood when it began. A product leaving its place
// meanwhile starts the list again. The walk over them starts on the next turn.
Future<std::shared_ptr<const ProductIdList>> CentralImages::listProductIds() {
  const CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  for (;;) {
    co_await nextLoopTurn(parts_.scheduler);
    // The layout number and the place count are read with no wait between them, so both describe
    // the same state of the index.
    const uint64_t layout = index.layout();
    const size_t count = index.placeCount();
    auto ids = std::make_shared<ProductIdList>();
    ids->reserve(count);
    LoopSlice slice(parts_.scheduler, kIdSlice);
    bool moved = false;
    for (size_t place = 0; place < count; ++place) {
      if (slice.spent()) {
        co_await slice.yield();
        // Other tasks can run only during the yield, so the layout needs comparing only here.
        // Leaving the inner loop with `moved` set drops the partial list and begins again with a
        // fresh count.
        moved = index.layout() != layout;
        if (moved) break;
      }
      // A place without a product is skipped, so the list may be shorter than the count.
      if (const Product* product = index.atPlace(place)) ids->add(product->id);
    }
    if (moved) continue;
    // After this turn the index may already differ from the list, so callers must expect an id
    // that no longer finds a product.
    co_await nextLoopTurn(parts_.scheduler);
    co_return ids;
  }
}

Future<AutoImageSyncResult> CentralImages::autoSyncCentralImages(Screen screen,
                                                                 std::chrono::milliseconds minimumInterval,
                                                                 bool contribute) {
  if (!screenPresent(screen) || DemoShop::isDemo(sessionShop())) co_return AutoImageSyncResult::skippedResult();
  if (running_) {
    // A copy of the future is awaited, because the call that owns the job resets `running_` when
    // it ends. The job's error is swallowed here, as the call that started it already rethrows it.
    Future<AutoImageSyncResult> running = *running_;
    try {
      co_await running;
    } catch (...) {
    }
    co_return AutoImageSyncResult::skippedResult();
  }
  const auto now = parts_.scheduler.now();
  // With an interval of 60000 ms and a last finish at 100000, a call at 130000 is skipped (30000 <
  // 60000), while one at 160000 runs, since 60000 is not below 60000.
  if (lastFinish_ && minimumInterval.count() > 0 && now - *lastFinish_ < minimumInterval) {
    co_return AutoImageSyncResult::skippedResult();
  }
  // The number marks this job as the owner of `running_`, so that only the latest one clears it.
  // No wait may come between the test of `running_` above and its assignment below, or two jobs
  // could start.
  const uint64_t job = ++runningJob_;
  Future<AutoImageSyncResult> running = runAutoSync(screen, contribute);
  running_ = running;
  // The error is held rather than thrown at once, so that `running_` is cleared on both paths.
  // Left set, it would make later calls wait on a finished job and report skipped.
  std::exception_ptr failure;
  AutoImageSyncResult result;
  try {
    result = co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  if (runningJob_ == job) running_.reset();
  if (failure) std::rethrow_exception(failure);
  lastFinish_ = parts_.scheduler.now();
  co_return result;
}

Future<AutoImageSyncResult> CentralImages::runAutoSync(Screen screen, bool contribute) {
  if (!screenPresent(screen)) co_return AutoImageSyncResult{};
  const std::string storeId = sessionShop();
  std::exception_ptr failure;
  AutoImageSyncResult result;
  try {
    Future<int> applying = applyCachedProductImages(screen);
    const int applied = co_await applying;
    if (!stillFor(screen, storeId)) co_return AutoImageSyncResult{};
    if (applied > 0) parts_.logger.debug("auto image sync: applied " + std::to_string(applied) + " cached thumbs");
    // The pull comes before the contribution for a reason: a product still showing an older
    // central photo gets the current one here, and then equals the centre. In the other order that
    // outdated photo would be offered as the shop's own.
    Future<int> pulling = pullCentralImagesForMissing(screen);
    result.pulled = co_await pulling;
    if (!stillFor(screen, storeId)) co_return AutoImageSyncResult{};
    if (contribute) {
      Future<CentralSyncResult> contributing = contributeShopCatalogToCentral(screen);
      result.contributed = (co_await contributing).queued;
    }
    if (result.pulled > 0 || result.contributed > 0) {
      parts_.logger.debug("auto image sync: pulled=" + std::to_string(result.pulled) +
                          " contributed=" + std::to_string(result.contributed));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // No stack in standard C++20: the error's type stands in its place.
    parts_.logger.debug("auto image sync failed: " + errorText(failure) + "\n" + errorTypeName(failure));
    std::rethrow_exception(failure);
  }
  co_return result;
}

Future<int> CentralImages::applyCachedProductImages(Screen screen) {
  if (!screenPresent(screen) || !parts_.session.value()) co_return 0;
  const std::string storeId = sessionShop();
  Future<std::shared_ptr<const ProductImageCacheMap>> loading = parts_.images.loadProductImageCache(storeId);
  const std::shared_ptr<const ProductImageCacheMap> cache = co_await loading;
  if (!stillFor(screen, storeId) || cache->empty()) co_return 0;
  CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  // The index is bound to the shop before its products are listed or changed.
  index.bindStore(storeId);
  const auto ids = co_await listProductIds();
  if (!stillFor(screen, storeId)) co_return 0;
  const DateTime now = parts_.clock.now();
  LoopSlice slice(parts_.scheduler);
  int changed = 0;
  for (const std::string_view id : *ids) {
    if (slice.spent()) {
      co_await slice.yield();
      // A break and not a return: products already changed must still be announced through
      // touchCatalog below. The last line then reports 0, as the count belongs to a shop or screen
      // that is gone.
      if (!stillFor(screen, storeId)) break;
    }
    // The product is looked up after the possible yield and its pointer is never kept across one,
    // since another task may have replaced or removed the row.
    const Product* product = index.byId(id);
    if (!product || centralHasImage(product->imageUrl)) continue;
    if (auto photo = cachedPhoto(*product, *cache)) {
      if (index.upsert(product->copyWith({.imageUrl = photo, .updatedAt = now}))) ++changed;
    }
  }
  if (changed > 0) touchCatalog(parts_.catalog);
  co_return stillFor(screen, storeId) ? changed : 0;
}

Future<int> CentralImages::pullCentralImagesForMissing(Screen screen) {
  if (!screenPresent(screen) || !parts_.session.value() || DemoShop::isDemo(sessionShop())) co_return 0;
  const std::string storeId = sessionShop();
  // The platform store must be ready before its barcode map is asked for, or products would be
  // matched against an incomplete central catalogue.
  Future<void> ready = parts_.platform.ensureReady();
  co_await ready;
  if (!stillFor(screen, storeId)) co_return 0;
  CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  index.bindStore(storeId);
  // Cached photos go in first, so the walk below sees them as photos the products already have.
  // One that came from the centre can still be brought up to date through the origin record.
  Future<int> applying = applyCachedProductImages(screen);
  co_await applying;
  if (!stillFor(screen, storeId)) co_return 0;
  Future<std::shared_ptr<const CentralBarcodeMap>> mapping = parts_.platform.currentBarcodeMap();
  // Holding the map keeps the central products found in it valid through the yields below, and the
  // whole walk matches against one state of the catalogue even if a newer map is built meanwhile.
  const std::shared_ptr<const CentralBarcodeMap> map = co_await mapping;
  if (map->empty() || !stillFor(screen, storeId)) co_return 0;

  const std::string originKey = pref_keys::perShop(pref_keys::kCentralImageOriginPrefix, storeId);
  auto originText = parts_.preferences.getSharedString(originKey);
  // A shop's origin record and photos run to 100,000 entries: freed on a worker.
  auto origin = freedOffLoop(parts_.scheduler, OriginJson::object());
  // Text of exactly 200000 characters is still decoded on the loop, one more goes to a worker.
  // Text that is not a JSON object throws, which ends the pull before a central photo is laid or
  // the record is overwritten.
  if (originText && originText->size() > kLoopOriginChars) {
    Future<OriginJson> decoding = runInBackground(parts_.scheduler, [originText] { return decodeOrigin(*originText); });
    *origin = co_await decoding;
    if (!stillFor(screen, storeId)) co_return 0;
  } else if (originText) {
    *origin = decodeOrigin(*originText);
  }

  const auto ids = co_await listProductIds();
  if (!stillFor(screen, storeId)) co_return 0;
  const DateTime now = parts_.clock.now();
  auto changedPhotos = freedOffLoop(parts_.scheduler, BarcodePhotos());
  // Room made once: grown a step at a time, the list would be moved whole
  // inside a slice.
  changedPhotos->reserve(ids->size());
  LoopSlice slice(parts_.scheduler);
  int changed = 0;
  for (const std::string_view id : *ids) {
    if (slice.spent()) {
      co_await slice.yield();
      if (!stillFor(screen, storeId)) co_return 0;
    }
    const Product* product = index.byId(id);
    if (!product || product->storeId != storeId || product->barcodes.empty()) continue;
    const CentralProduct* central = map->findAny(product->barcodes);
    if (!central || !centralHasImage(central->imageUrl)) continue;
    const std::string key = firstBarcode(*product);
    const bool own = centralHasImage(product->imageUrl);
    // Says whether the product's photo is one the centre gave earlier and has since changed. With
    // photo A, a recorded A and a central B, the photo is replaced and B recorded. With a shop
    // photo C and a recorded A, C stays. If the centre still has A, there is nothing to do.
    bool followsCentre = false;
    if (own) {
      auto laid = origin->find(key);
      // The string test comes before the conversion, which would throw on an entry of another
      // type. Such an entry counts as no record, and the shop's photo is kept.
      followsCentre = laid != origin->end() && laid->is_string() && laid->get<std::string>() == *product->imageUrl &&
                      *product->imageUrl != *central->imageUrl;
    }
    if (own && !followsCentre) continue;
    (*origin)[key] = *central->imageUrl;
    Product updated = product->copyWith({.imageUrl = central->imageUrl, .updatedAt = now});
    if (index.upsert(updated)) {
      ++changed;
      // Taken from `updated`, which carries the new central photo, so that the cache receives the
      // same photo as the index.
      addBarcodePhotos(updated, *changedPhotos);
    }
  }
  if (changed > 0) {
    touchCatalog(parts_.catalog);
    Future<void> merging = parts_.images.mergeImageCache(storeId, changedPhotos);
    co_await merging;
  }
  Future<void> storing = storeOrigin(storeId, origin);
  co_await storing;
  // The merge above covers only the products changed by this pull. This one also takes in the
  // photos the shop's other products already had.
  Future<void> mergingAll = mergeShopPhotos(storeId, screen);
  co_await mergingAll;
  co_return changed;
}

// Stored even unchanged, so the record stands for the last pull.
Future<void> CentralImages::storeOrigin(std::string storeId, std::shared_ptr<const OriginJson> origin) {
  const std::string key = pref_keys::perShop(pref_keys::kCentralImageOriginPrefix, storeId);
  // Up to 2000 entries are written out on the loop, more on a worker. In both branches invalid
  // UTF-8 is replaced while dumping, where the default handler would throw.
  if (origin->size() <= 2000) {
    Future<bool> writing = deletionGuardedSetString(parts_.fence, parts_.preferences, key,
                                                    origin->dump(-1, ' ', false, OriginJson::error_handler_t::replace));
    co_await writing;
    co_return;
  }
  // The task captures the shared pointer by value, so the record outlives the worker's use of it.
  // Nothing may change the record while the worker reads it.
  Future<std::shared_ptr<std::string>> encoding = runInBackground(parts_.scheduler, [origin] {
    return std::make_shared<std::string>(origin->dump(-1, ' ', false, OriginJson::error_handler_t::replace));
  });
  const std::shared_ptr<std::string> text = co_await encoding;
  CommitStrings commit = [&preferences = parts_.preferences,
                          &scheduler = parts_.scheduler](std::vector<std::pair<std::string, std::string>> batch) {
    return preferences.commitStrings(scheduler, std::move(batch), {});
  };
  // Moved on to the store, never copied on the loop.
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back(key, std::move(*text));
  Future<std::vector<bool>> committing =
      deletionGuardedCommitStrings(parts_.fence, std::move(commit), std::move(entries), "origin not stored");
  co_await committing;
}

// The photos of every product of the shop, into its cache.
Future<void> CentralImages::mergeShopPhotos(std::string storeId, Screen screen) {
  const CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  auto photos = freedOffLoop(parts_.scheduler, BarcodePhotos());
  const auto ids = co_await listProductIds();
  if (!stillFor(screen, storeId)) co_return;
  photos->reserve(ids->size());
  LoopSlice slice(parts_.scheduler);
  for (const std::string_view id : *ids) {
    if (slice.spent()) {
      co_await slice.yield();
      // Stopping here merges nothing: the photos are handed to the cache only after a complete
      // walk for the same shop.
      if (!stillFor(screen, storeId)) co_return;
    }
    const Product* product = index.byId(id);
    if (product && product->storeId == storeId) addBarcodePhotos(*product, *photos);
  }
  Future<void> merging = parts_.images.mergeImageCache(storeId, photos);
  co_await merging;
}

CatalogContribution CentralImages::contributionOf(const Product& product, const StoreSession& session,
                                                  const std::string& source) const {
  const std::string barcode = firstBarcode(product);
  const std::string name = trimWhitespace(product.name);
  const std::string unit = trimWhitespace(product.unit);
  // The id is made from the trimmed barcode, the trimmed name and the shop, so stray spaces around
  // either do not lead to a different id. A blank unit becomes "ชิ้น" and a missing category an
  // empty string.
  return CatalogContribution{.id = CatalogContributionStore::contributionId(barcode, name, session.storeId),
                             .barcode = barcode,
                             .name = name,
                             .category = product.categoryName ? trimWhitespace(*product.categoryName) : "",
                             .unit = unit.empty() ? "ชิ้น" : unit,
                             .imageUrl = product.imageUrl,
                             .shopId = session.storeId,
                             .shopName = session.storeName,
                             .submittedAt = parts_.clock.now(),
                             .source = source};
}

Future<CentralSyncResult> CentralImages::contributeShopCatalogToCentral(Screen screen) {
  // A copy of the session, so the contributions carry the shop id and name from the start of the
  // call, whatever the session holds after the waits.
  const auto session = parts_.session.value();
  if (!session || DemoShop::isDemo(session->storeId)) co_return CentralSyncResult{};
  const std::string storeId = session->storeId;
  Future<void> hydrated = parts_.contributions.hydrate();
  co_await hydrated;
  // The approved entries are refreshed before the map is taken, so products the centre has
  // approved by now are recognised and not queued again without need.
  Future<void> pulled = parts_.platform.refreshApprovedCatalog();
  co_await pulled;
  if (!stillFor(screen, storeId)) co_return CentralSyncResult{};
  Future<std::shared_ptr<const CentralBarcodeMap>> mapping = parts_.platform.currentBarcodeMap();
  const std::shared_ptr<const CentralBarcodeMap> map = co_await mapping;
  if (!stillFor(screen, storeId)) co_return CentralSyncResult{};
  const CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  std::vector<CatalogContribution> made;
  made.reserve(index.length());
  const auto ids = co_await listProductIds();
  if (!stillFor(screen, storeId)) co_return CentralSyncResult{};
  LoopSlice slice(parts_.scheduler);
  for (const std::string_view id : *ids) {
    if (slice.spent()) {
      co_await slice.yield();
      if (!stillFor(screen, storeId)) co_return CentralSyncResult{};
    }
    const Product* product = index.byId(id);
    if (!product || product->storeId != storeId) continue;
    const std::string barcode = firstBarcode(*product);
    const bool hasPhoto = centralHasImage(product->imageUrl);
    // A contribution needs a name and at least one of barcode and photo. A named product with a
    // photo but no barcode is still offered.
    if (trimWhitespace(product->name).empty() || (barcode.empty() && !hasPhoto)) continue;
    const CentralProduct* central = barcode.empty() ? nullptr : map->findAny(product->barcodes);
    // For a product the centre knows, only a differing photo is worth sending. With a central
    // photo A, a shop product without a photo or with A is passed over, and one with B is queued.
    // Without a barcode there is no match, so the product is queued.
    if (central && (!hasPhoto || product->imageUrl == central->imageUrl)) continue;
    made.push_back(contributionOf(*product, *session, "auto_sync"));
  }
  // Counted before the list is moved into the store, as a moved-from vector has no dependable
  // size.
  const int queued = int(made.size());
  if (queued > 0) {
    Future<void> storing = parts_.contributions.upsertAll(std::move(made));
    co_await storing;
  }
  co_return CentralSyncResult{queued};
}

// The product is taken by value because the coroutine may outlive the caller's own object. Unlike
// the walk over the whole shop, this neither refreshes nor waits for a new map, but compares with
// the one at hand.
Future<void> CentralImages::contributeProductEditToCentral(Product product, Screen screen) {
  const auto session = parts_.session.value();
  if (!screenPresent(screen) || !session || product.storeId != session->storeId || DemoShop::isDemo(session->storeId)) {
    co_return;
  }
  const std::string barcode = firstBarcode(product);
  const bool hasPhoto = centralHasImage(product.imageUrl);
  if (trimWhitespace(product.name).empty() || (!hasPhoto && barcode.empty())) co_return;
  const auto map = parts_.platform.centralBarcodeMap();
  const CentralProduct* central = barcode.empty() ? nullptr : map->findAny(product.barcodes);
  // Skipped only when the centre already has a photo and the edit brings no different one. If the
  // centre knows the product but has no photo, the edit is sent even without one, which the walk
  // over the shop would not do.
  if (central && centralHasImage(central->imageUrl) && (!hasPhoto || product.imageUrl == central->imageUrl)) {
    co_return;
  }
  Future<void> storing = parts_.contributions.upsert(contributionOf(product, *session, "shop_edit"));
  co_await storing;
}

std::optional<CentralProduct> CentralImages::lookupCentralProductByBarcode(std::string_view code) const {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return std::nullopt;
  const auto map = parts_.platform.centralBarcodeMap();
  const CentralProduct* found = map->find(trimmed);
  // The answer is a copy, since the found pointer leads into the map, which this function holds
  // only until it returns.
  return found ? std::optional<CentralProduct>(*found) : std::nullopt;
}

}  // namespace tamberlo
