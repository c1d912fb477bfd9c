/*
 * Fills a partner shop's catalog from one packed product list. The list is read from the cloud, or
 * from the copy kept on the device when that fails, and both go through the same decoding and
 * checks on a worker thread. applyKelmoShopSeed runs the seeding and turns a failure into a log
 * line and, where it matters, a visible error. The seeding builds products and categories, swaps
 * in a finished index, applies orders and patches and then marks the catalog as ready. After its
 * waits it asks whether the run is still current, so an outdated run stops before it touches the
 * shared catalog.
 */
#include "services/catalog/partner_seed/kelmo_shop_seed.hpp"

#include <cmath>
#include <unordered_map>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/time/format_error.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/catalog/central/central_barcode_map.hpp"
#include "services/catalog/central/central_rows.hpp"
#include "services/catalog/kelmo_layout_aliases.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const std::string& partnerCode() { return buildSettings().partnerShopCode; }

std::string seedText(const Json& fields, const char* key) {
  auto found = fields.find(key);
  return found != fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Price and cost may be zero but not negative, while stock may be below zero. NaN and infinity are
// refused in all three.
bool validSeedRow(const ProductCsvRow& row) {
  return !row.name.empty() && std::isfinite(row.stock) && std::isfinite(row.price) && row.price >= 0 &&
         std::isfinite(row.cost) && row.cost >= 0;
}

// The cached photo of a barcode, else of the barcode without its leading zeros.
std::optional<std::string> seedPhoto(const std::string& barcode, const ProductImageCacheMap& cache) {
  if (barcode.empty()) return std::nullopt;
  if (auto found = cache.find(barcode); found != cache.end() && !found->second.empty()) return found->second;
  // "0012" is looked up again as "12". A code of zeros only, or one without leading zeros, has no
  // second form to try.
  const size_t first = barcode.find_first_not_of('0');
  if (first == std::string::npos || first == 0) return std::nullopt;
  if (auto found = cache.find(barcode.substr(first)); found != cache.end() && !found->second.empty()) {
    return found->second;
  }
  return std::nullopt;
}

struct SeedCategories {
  std::vector<Category> list;
  // Maps to a position in the list, because references into the vector break when it grows.
  std::unordered_map<std::string, size_t> byLowerName;

  // The category of a trimmed name, made at its first spelling.
  const Category& of(const std::string& name, const std::string& shopCode) {
    // "Tea" and "TEA" share one category, which keeps the spelling that came first. The returned
    // reference holds until the next new name is added.
    const std::string lower = asciiLowerCase(name);
    auto [at, inserted] = byLowerName.try_emplace(lower, list.size());
    if (inserted) {
      // The id comes from the shop and the lower-case name, so a later seed gives the same
      // category the same id. The size is read before the insertion, so sort orders run 10, 20,
      // 30.
      list.push_back(Category{.id = "c_kelmo_" + shopCode + "_" + kelmoHex(KelmoLayoutAliases::nativeHash(lower)),
                              .storeId = shopCode,
                              .name = name,
                              .sortOrder = int64_t(10 * list.size() + 10)});
    }
    return list[at->second];
  }
};

Product seedProductOf(const ProductCsvRow& row, const std::string& shopCode, const Category* category,
                      std::optional<std::string> photo, const DateTime& now) {
  const std::string barcode = trimWhitespace(row.barcode);
  const std::string unit = trimWhitespace(row.unit);
  Product product;
  // Uses the untrimmed barcode and name. The seeding loop looks up the held product with the same
  // inputs, so both places must change together.
  product.id = stableKelmoProductId(row.barcode, row.name, shopCode);
  product.storeId = shopCode;
  product.name = trimWhitespace(row.name);
  product.price = row.price;
  product.cost = row.cost;
  if (!barcode.empty()) product.barcodes = {barcode};
  if (category) {
    product.categoryId = category->id;
    product.categoryName = category->name;
  }
  product.unit = unit.empty() ? "ชิ้น" : unit;
  product.stock = row.stock;
  product.imageUrl = std::move(photo);
  // VAT has three states: given and true sets hasVat, given and false sets vatExempt, and not
  // given leaves both false.
  product.hasVat = row.hasVatGiven && row.hasVat;
  product.vatExempt = row.hasVatGiven && !row.hasVat;
  product.earnPoints = true;
  product.trackStock = true;
  product.showOnCashier = false;
  product.updatedAt = now;
  return product;
}

}  // namespace

KelmoShopSeed::KelmoShopSeed(KelmoShopSeedParts parts) : parts_(std::move(parts)) {
  // The stored function captures this object, so it must not be called after the object is gone.
  // The null reader selects readSeedDocument.
  kelmoCatalogRowsLoaderProvider = [this](std::string storeId) { return loadKelmoProductRows(nullptr, storeId); };
}

std::vector<ProductCsvRow> KelmoShopSeed::decodeKelmoCatalogSnapshot(const Json& fields) {
  // Shop, schema and text size are checked before any decoding, so an unsuitable document costs
  // little work.
  if (!fields.is_object() || seedText(fields, "storeId") != partnerCode() ||
      seedText(fields, "schema") != kSeedSchema) {
    throw FormatError(kWrongShop);
  }
  auto base64 = fields.find("gzipBase64");
  if (base64 == fields.end() || !base64->is_string() ||
      base64->get_ref<const std::string&>().size() > kMaxBase64Chars) {
    throw FormatError(kBadSize);
  }
  const auto packed = base64Decode(base64->get_ref<const std::string&>());
  if (!packed) throw FormatError(kBadDigest);
  std::optional<Bytes> csv;
  try {
    // Stops past the limit: a small document may inflate to gigabytes.
    csv = gzipDecompressAtMost(*packed, kMaxCsvBytes);
  } catch (const GzipError&) {
    throw FormatError(kBadDigest);
  }
  // No value means that the text grew past the limit. The digest covers the unpacked CSV, so it is
  // checked before the rows are parsed.
  if (!csv || sha256Hex(*csv) != seedText(fields, "csvSha256")) throw FormatError(kBadDigest);
  std::vector<ProductCsvRow> rows;
  try {
    rows = ProductCsv::parse(std::string_view(reinterpret_cast<const char*>(csv->data()), csv->size()));
  } catch (const std::exception&) {
    throw FormatError(kBadRows);
  }
  // The document states its own row count, which must equal the parsed one, so rows lost in
  // parsing are noticed. A single invalid row refuses the whole list.
  auto count = fields.find("rowCount");
  const bool countMatches =
      count != fields.end() && count->is_number_integer() && count->get<int64_t>() == int64_t(rows.size());
  if (!countMatches || rows.empty() || rows.size() > kMaxRows || !std::all_of(rows.begin(), rows.end(), validSeedRow)) {
    throw FormatError(kBadRows);
  }
  return rows;
}

Future<KelmoShopSeed::Rows> KelmoShopSeed::decodeOffLoop(Json fields) {
  // The worker owns its copy of the fields, and a FormatError thrown there reaches whoever awaits
  // the future.
  return runInBackground(parts_.scheduler, [fields = std::move(fields)]() -> Rows {
    return std::make_shared<const std::vector<ProductCsvRow>>(decodeKelmoCatalogSnapshot(fields));
  });
}

Future<std::optional<Json>> KelmoShopSeed::readSeedDocument() {
  // No document source, no cloud and no document all give an empty result, which sends the loader
  // to the device's copy. Without a cloudAvailable function the cloud counts as available.
  if (!parts_.documents || (parts_.cloudAvailable && !parts_.cloudAvailable())) co_return std::nullopt;
  Future<DocumentSnapshot> reading =
      parts_.documents->get(CollectionPath(kSeedCollection).doc(partnerCode()), ReadSource::Server);
  const DocumentSnapshot doc = co_await reading;
  if (!doc.exists) co_return std::nullopt;
  co_return cloudMapToJson(doc.data);
}

void KelmoShopSeed::saveSnapshot(const Json& fields) {
  std::string text;
  try {
    text = fields.dump();
  } catch (const std::exception&) {
    return;  // not JSON text: not saved, not reported
  }
  // Nobody waits for this write and its failure is swallowed, as the rows are already loaded and
  // the copy only helps a later start.
  deletionGuardedSetString(parts_.fence, parts_.preferences, std::string(pref_keys::kKelmoCatalogSnapshot),
                           std::move(text))
      .onError([](std::exception_ptr) { return false; });
}

Future<KelmoShopSeed::Rows> KelmoShopSeed::loadKelmoProductRows(ReadCloud readCloud,
                                                                std::optional<std::string> storeId) {
  const std::string shop = storeId.value_or(partnerCode());
  // Stands outside the try block, so a wrong shop is an error and not a reason to use the device's
  // copy.
  if (!isKelmoSession(shop)) throw FormatError(kWrongShop);
  Rows rows;
  try {
    Future<std::optional<Json>> reading = withTimeout(parts_.scheduler, readCloud ? readCloud() : readSeedDocument(),
                                                      kCloudReadTimeout, "partner seed read");
    std::optional<Json> fields = co_await reading;
    if (fields) {
      Future<Rows> decoding = decodeOffLoop(*fields);
      // The document is saved after it has decoded, so a broken one does not replace a good copy
      // on the device.
      rows = co_await decoding;
      saveSnapshot(*fields);
    }
  } catch (...) {
    rows = nullptr;  // the device's copy stands in
  }
  if (rows) co_return rows;
  // The device's copy is used only when the shop is the partner shop itself.
  const auto stored =
      shop == partnerCode() ? parts_.preferences.getString(pref_keys::kKelmoCatalogSnapshot) : std::nullopt;
  if (stored && !stored->empty()) {
    try {
      // The stored text passes the same checks as the cloud document. Broken JSON throws here and
      // ends as no rows.
      Future<Rows> decoding = decodeOffLoop(Json::parse(*stored));
      rows = co_await decoding;
    } catch (...) {
      rows = nullptr;
    }
  }
  if (!rows) throw StateError(kNoRows);
  co_return rows;
}

Future<void> KelmoShopSeed::applyKelmoShopSeed(StoreSession session, CatalogBootstrapRun run, Future<void> preload,
                                               Screen screen) {
  // Without a screen function the run counts as shown, and then only the bootstrap run decides.
  std::function<bool()> active = [run, screen] { return (!screen || screen()) && run.isCurrent(); };
  if (!active()) co_return;
  std::exception_ptr failure;
  try {
    Future<void> seeding = seed(session, active, std::move(preload), screen);
    co_await seeding;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  parts_.logger.debug("applyKelmoShopSeed failed: " + errorText(failure) + "\n" + errorTypeName(failure));
  // The error is shown only while the run is current and the catalog is not ready. A failure in
  // the later image or member steps is logged and leaves the usable catalog on screen.
  if (active() && !parts_.catalog.catalogReadyProvider.value()) {
    parts_.catalog.catalogBootstrapErrorProvider.set(std::string(kSeedFailed));
  }
}

Future<void> KelmoShopSeed::seed(StoreSession session, std::function<bool()> active, Future<void> preload,
                                 Screen screen) {
  const std::string shop = session.storeId;
  CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  index.bindStore(shop);
  // Requested here but awaited near the end, so the products do not wait for the central catalog.
  Future<void> centralReady = parts_.platform.ensureReady();
  Future<std::shared_ptr<const ProductImageCacheMap>> cacheLoad = parts_.imageCache.loadProductImageCache(shop);
  Future<Rows> loading = kelmoCatalogRowsLoaderProvider(shop);
  const Rows rows = co_await loading;
  const std::shared_ptr<const ProductImageCacheMap> cache = co_await cacheLoad;
  if (!active()) co_return;

  const DateTime now = parts_.clock.now();
  SeedCategories categories;
  std::vector<Product> products;
  products.reserve(rows->size());
  for (size_t i = 0; i < rows->size(); ++i) {
    // Gives the loop a turn at regular intervals. With an interval of 100 this happens at rows 99,
    // 199 and so on. The shop may change meanwhile, hence the check right after it.
    if (i > 0 && i % kRowsBetweenYields == kRowsBetweenYields - 1) {
      co_await nextLoopTurn(parts_.scheduler);
      if (!active()) co_return;
    }
    const ProductCsvRow& row = (*rows)[i];
    // Decoding refuses empty names but lets names of blanks through; those are skipped here.
    if (trimWhitespace(row.name).empty()) continue;
    const std::string categoryName = trimWhitespace(row.category);
    // The pointer leads into the category list and is used within this row, before another name
    // can make the list grow.
    const Category* category = categoryName.empty() ? nullptr : &categories.of(categoryName, shop);
    const std::string id = stableKelmoProductId(row.barcode, row.name, shop);
    std::optional<std::string> photo;
    // A photo the product already has wins over the cached one, so seeding again does not replace
    // it.
    if (const Product* held = index.byId(id); held && held->imageUrl && !isBlank(*held->imageUrl)) {
      photo = held->imageUrl;
    } else {
      photo = seedPhoto(trimWhitespace(row.barcode), *cache);
    }
    products.push_back(seedProductOf(row, shop, category, std::move(photo), now));
  }
  if (!active()) co_return;

  // Indexed off the loop and moved in: a full seed takes the loop too long.
  auto built = std::make_shared<CatalogIndex>(index.withoutProducts());
  auto seeded = std::make_shared<const std::vector<Product>>(std::move(products));
  Future<std::shared_ptr<CatalogIndex>> indexing = runInBackground(parts_.scheduler, [built, seeded] {
    built->replaceAll(*seeded);
    built->leaveRoomToChange();
    return built;
  });
  co_await indexing;
  if (!active()) co_return;
  // Assigning into the existing object keeps the reference taken above valid. Up to here the
  // shared index still holds its old products, so a run that stops earlier leaves them in place.
  index = std::move(*built);
  parts_.ledger.hydrateFrom(*seeded);
  parts_.catalog.categoriesProvider.set(categories.list);

  Future<void> categoryOrder = parts_.shelf.loadCategoryOrder(shop, active);
  co_await categoryOrder;
  Future<void> shelfOrder = parts_.shelf.loadShelfOrder(shop, active);
  co_await shelfOrder;
  if (!active()) co_return;
  co_await preload;
  if (!active()) co_return;
  // Patches change the seeded products, so they come after the index swap and after the caller's
  // preload has finished.
  Future<int> patching = parts_.bootstrap.applyShopProductPatches(shop, active);
  const int patched = co_await patching;
  if (!active()) co_return;

  // Set after orders and patches are applied, so whoever waits for this flag does not see
  // unpatched products.
  parts_.catalog.catalogReadyProvider.set(true);
  touchCatalog(parts_.catalog);
  parts_.logger.debug("kelmo products seeded: " + std::to_string(index.length()) + " skus, " +
                      std::to_string(categories.list.size()) + " cats · patches=" + std::to_string(patched) + " → " +
                      session.storeName);
  Future<int> cached = parts_.images.applyCachedProductImages(screen);
  co_await cached;
  if (!active()) co_return;
  // A failure of the central catalog is only logged, and the image pull below is still started.
  std::exception_ptr centralFailure;
  try {
    co_await centralReady;
  } catch (...) {
    centralFailure = std::current_exception();
  }
  if (centralFailure) parts_.logger.debug("central catalog ready failed: " + errorText(centralFailure));
  if (!active()) co_return;
  parts_.bootstrap.autoPullCentralImages(active);
  // Publishing members is optional and comes last, so it does not hold up the catalog.
  if (parts_.publishMembers) {
    Future<void> members = parts_.publishMembers(shop);
    co_await members;
  }
}

}  // namespace tamberlo
