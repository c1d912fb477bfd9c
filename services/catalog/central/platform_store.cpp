/*
 * Keeps the platform's shops, branches and settings, and the central product catalogue with its
 * barcode map. The catalogue has two layers: `seedRows_`, an unchanging block decoded on a worker,
 * and `loopRows_`, whose rows replace seed rows of the same id or add new ones. Hydration reads
 * the stored keys, fills gaps with samples, loads the seed if needed and then pulls the approved
 * products, which are also kept apart in `approved_`. A catalogue change raises `centralVersion_`,
 * and the map is rebuilt until its version agrees. Writes of the lists are queued one behind
 * another.
 */
#include "services/catalog/central/platform_store.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/query.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "services/catalog/central/fennock_seed.hpp"
#include "services/shop_rules/utf16_order.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMinPhoneIdDigits = 9;
constexpr const char* kCentralDefaultUnit = "ชิ้น";

// A stored value of the wrong kind ends the reading of the keys after it.
struct BrokenPlatformKey : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes ASCII digits alone: "081-234 5678" gives "0812345678".
std::string digitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

std::optional<Json> storedJson(const Preferences& preferences, std::string_view key, bool array) {
  const auto text = preferences.getString(key);
  if (!text || text->empty()) return std::nullopt;
  // Parsing without exceptions turns broken text into a discarded value, which is neither array
  // nor object, so it throws below just as a wrong kind does.
  Json value = Json::parse(*text, nullptr, false);
  if (array ? !value.is_array() : !value.is_object()) throw BrokenPlatformKey(std::string(key));
  return value;
}

// The elements that read as records; a bad element is left out.
template <class T, class Read>
void readElements(const Json& list, Read read, std::vector<T>& into) {
  for (const Json& element : list) {
    if (!element.is_object()) continue;
    try {
      T row = read(element);
      // A repeated id takes the place of the earlier row, so ids stay unique among the rows read
      // and the first position is kept.
      auto same = std::find_if(into.begin(), into.end(), [&](const T& r) { return r.id == row.id; });
      if (same == into.end()) {
        into.push_back(std::move(row));
      } else {
        *same = std::move(row);
      }
    } catch (const std::exception&) {
    }
  }
}

// The list as the stored text; none when a row cannot be written.
template <class T>
std::optional<std::string> listText(const std::vector<T>& rows) {
  try {
    Json list = Json::array();
    for (const T& row : rows) list.push_back(row.toJson());
    // dump throws on text that is not valid UTF-8; the caller then gets none and leaves the stored
    // value alone.
    return list.dump();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An absent field and a null one both give none, so the caller's fallback applies to either; an
// empty text is kept as it is.
std::optional<std::string> approvedText(const CloudMap& data, const char* field) {
  auto found = data.find(field);
  if (found == data.end() || found->second.isNull()) return std::nullopt;
  return found->second.asString();  // another kind fails the pull
}

// The document id is the product id, and it also serves as the barcode when the document has none.
CentralProduct approvedProduct(const DocumentSnapshot& doc) {
  const CloudMap& data = doc.data;
  std::optional<DateTime> approvedAt;
  if (auto found = data.find("approvedAt"); found != data.end() && !found->second.isNull()) {
    approvedAt = found->second.asTimestamp().toLocal();
  }
  return CentralProduct{.id = doc.id(),
                        .name = approvedText(data, "name").value_or(""),
                        .category = approvedText(data, "category").value_or(""),
                        .unit = approvedText(data, "unit").value_or(kCentralDefaultUnit),
                        .barcode = approvedText(data, "barcode").value_or(doc.id()),
                        .imageUrl = approvedText(data, "imageUrl"),
                        .updatedAt = approvedAt};
}

// What the worker hands back to the loop: the decoded rows already behind a shared pointer, so
// taking them over copies no product.
struct SeedOutcome {
  bool replaces = false;
  std::shared_ptr<const CentralRows> rows;
  int stored = 0;
  std::exception_ptr failure;
};

// The products in lookup order, kept alive by the map that looks into them.
std::shared_ptr<const CentralBarcodeMap> mapOver(std::shared_ptr<const CentralProductList> approved,
                                                 std::shared_ptr<const CentralRows> seed,
                                                 std::shared_ptr<const CentralProductList> loop) {
  // Both the key views and the pointers look into `loop`, which is held for the whole call and
  // afterwards by the map.
  std::unordered_map<std::string_view, const CentralProduct*> replacing;
  for (const CentralProduct& product : *loop) replacing.emplace(product.id, &product);
  std::vector<const CentralProduct*> ordered;
  // An upper bound, since a loop row that replaces a seed row is counted twice here but entered
  // once.
  ordered.reserve(approved->size() + (seed ? seed->products.size() : 0) + loop->size());
  for (const CentralProduct& product : *approved) ordered.push_back(&product);
  if (seed) {
    for (const CentralProduct& product : seed->products) {
      // The replacing row is entered at the seed row's position: seed a, b with loop b2, c gives
      // a, b2, c after the approved rows.
      auto replaced = replacing.find(product.id);
      ordered.push_back(replaced == replacing.end() ? &product : replaced->second);
    }
  }
  for (const CentralProduct& product : *loop) {
    if (!seed || !seed->find(product.id)) ordered.push_back(&product);
  }
  // The owners are copied in, not moved, and stay with the map: `ordered` holds bare pointers into
  // these three lists.
  return std::make_shared<const CentralBarcodeMap>(std::vector<std::shared_ptr<const void>>{approved, seed, loop},
                                                   std::move(ordered));
}

// A copy that a worker can read while the loop goes on changing the map of rows. The list must not
// grow once mapOver has taken pointers into it.
std::shared_ptr<const CentralProductList> listOf(const InsertionOrderedMap<CentralProduct>& rows) {
  auto list = std::make_shared<CentralProductList>();
  list->reserve(rows.size());
  for (const auto& [id, product] : rows) list->push_back(product);
  return list;
}

}  // namespace

PlatformStore::PlatformStore(PlatformStoreParts parts) : parts_(std::move(parts)) {
  // An empty map stands in from the start, so `map_` is not null before the first build.
  map_ = std::make_shared<const CentralBarcodeMap>();
}

Subscription PlatformStore::listen(std::function<void()> listener) {
  return revision_.listen([listener = std::move(listener)](const int64_t&) { listener(); });
}

Future<void> PlatformStore::hydrate() {
  // The future is kept after it ends, so later callers share the one run and its outcome, a
  // failure included.
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> PlatformStore::doHydrate() {
  // The order matters: restoreSampleDirectory takes an empty list to mean that nothing was stored,
  // so the keys must be read first.
  readStoredKeys();
  restoreSampleDirectory();
  const int64_t version = parts_.preferences.getInt(pref_keys::kCentralSeedVersion).value_or(0);
  // recordSeedLoaded removes the stored catalogue, so a start that finds no stored products loads
  // the seed whatever the version says.
  if (centralCount() == 0 || version < kSeedVersion) {
    Future<int> loading = loadFennockSeedCatalog();
    const int loaded = co_await loading;
    if (loaded > 0) {
      Future<bool> recording = recordSeedLoaded();
      const bool recorded = co_await recording;
      // Here an unwritten version fails the hydration, and the approved pull below is not reached;
      // ensureReady goes on in the same case.
      if (!recorded) throw StateError("central seed version not written");
    } else if (centralCount() == 0) {
      storeBuiltInProducts();
      persistCatalog();
    }
  }
  Future<void> pulling = refreshApprovedCatalog();
  co_await pulling;
  notify();
}

void PlatformStore::readStoredKeys() {
  const Preferences& prefs = parts_.preferences;
  const Clock& clock = parts_.clock;
  // One try spans all the keys, so what was read before a broken key stays in place and the keys
  // after it keep their defaults.
  try {
    if (auto list = storedJson(prefs, pref_keys::kPlatformShops, true)) {
      readElements<PlatformShop>(
          *list, [&](const Json& j) { return PlatformShop::fromJson(j, clock); }, shops_);
    }
    if (auto list = storedJson(prefs, pref_keys::kPlatformBranches, true)) {
      readElements<PlatformBranch>(
          *list, [&](const Json& j) { return PlatformBranch::fromJson(j, clock); }, branches_);
    }
    if (auto object = storedJson(prefs, pref_keys::kPlatformSettings, false)) {
      settings_ = PlatformSettings::fromJson(*object);
    }
    if (auto list = storedJson(prefs, pref_keys::kPlatformCatalog, true)) {
      std::vector<CentralProduct> rows;
      readElements<CentralProduct>(
          *list, [](const Json& j) { return CentralProduct::fromJson(j); }, rows);
      // The rows are gathered first and put afterwards, so an error while reading the list adds
      // nothing to the catalogue.
      for (CentralProduct& row : rows) putCentral(std::move(row));
    }
  } catch (const std::exception& error) {
    parts_.logger.debug(std::string("platform store: stored key unreadable, later keys skipped: ") + error.what());
  }
}

void PlatformStore::restoreSampleDirectory() {
  // The partner shop is put back from the samples whenever a stored list lacks it; the other
  // sample shops come in just with an empty list.
  const std::string partner = buildSettings().partnerShopCode;
  auto has = [this](const std::string& id) {
    return std::any_of(shops_.begin(), shops_.end(), [&](const PlatformShop& s) { return s.id == id; });
  };
  if (shops_.empty()) {
    shops_ = defaultPlatformShops(parts_.clock);
    persistShops();
  } else if (!has(partner)) {
    for (const PlatformShop& sample : defaultPlatformShops(parts_.clock)) {
      if (sample.id == partner) shops_.push_back(sample);
    }
    persistShops();
  }
  const std::string retired = ShopAccountSeeds::kRetiredSeedShopCode;
  // Runs after the samples are in, so the retired shop goes whether it came from storage or from
  // them. The list is written again only if something was erased.
  if (std::erase_if(shops_, [&](const PlatformShop& s) { return s.id == retired; }) > 0) persistShops();
  if (branches_.empty()) {
    branches_ = defaultPlatformBranches(parts_.clock);
    persistBranches();
  }
}

void PlatformStore::storeBuiltInProducts() {
  struct BuiltIn {
    const char* id;
    const char* name;
    const char* category;
    const char* unit;
  };
  constexpr BuiltIn kBuiltInCentral[] = {
      {"c1", "น้ำดื่ม 600ml", "เครื่องดื่ม", "ขวด"},
      {"c2", "มาม่าต้มยำ", "ของใช้", "ซอง"},
      {"c3", "ไข่ไก่เบอร์ 2", "ของสด", "ฟอง"},
      {"c4", "ข้าวหอมมะลิ 5กก.", "ของแห้ง", "ถุง"},
  };
  for (const BuiltIn& row : kBuiltInCentral) {
    putCentral({.id = row.id, .name = row.name, .category = row.category, .unit = row.unit});
  }
}

Future<void> PlatformStore::ensureReady() {
  Future<void> hydrated = hydrate();
  co_await hydrated;
  // Either too few products or too few photos asks for the seed again, even when hydration has
  // just tried it.
  if (centralCount() < kReadyProducts || centralImageCount() < kReadyProducts) {
    Future<int> loading = loadFennockSeedCatalog();
    const int loaded = co_await loading;
    if (loaded > 0) {
      Future<bool> recording = recordSeedLoaded();
      co_await recording;  // a failure changes nothing here
      notify();
    }
  }
  Future<void> pulling = refreshApprovedCatalog();
  co_await pulling;
  // A seed load clears `loopRows_`, and the refresh above may answer at once because the last pull
  // is still fresh. The approved rows are therefore merged again from `approved_`, which a seed
  // load leaves alone.
  for (const auto& [id, product] : approved_) {
    const CentralProduct* present = loopRows_.find(id);
    // The loop row is looked up first because it is the one that stands when both layers have the
    // id.
    if (!present && seedRows_) present = seedRows_->find(id);
    // An equal row changes nothing, so the map is not built again.
    if (!present || !(*present == product) || present->updatedAt != product.updatedAt) putCentral(product);
  }
}

Future<int> PlatformStore::loadFennockSeedCatalog() {
  // Callers during a running load share it, so two decodes do not run side by side and replace
  // each other's rows.
  if (seedLoad_) return *seedLoad_;
  Future<int> loading = runSeedLoad();
  // A load that has already ended is handed out without being kept, so a later call starts a new
  // one.
  if (loading.isDone()) return loading;
  seedLoad_ = loading;
  loading.onComplete([this](const Future<int>&) { seedLoad_.reset(); });
  return loading;
}

Future<int> PlatformStore::runSeedLoad() {
  Scheduler& scheduler = parts_.scheduler;
  const DateTime now = parts_.clock.now();
  Future<std::shared_ptr<SeedOutcome>> decoding =
      runInBackground(scheduler, [&scheduler, read = parts_.readSeedAsset, now] {
        auto outcome = std::make_shared<SeedOutcome>();
        try {
          if (!read) throw StateError("no central seed asset");
          FennockSeedDecode decoded = decodeFennockSeed(read(), now);
          outcome->replaces = decoded.replaces;
          outcome->stored = decoded.stored;
          outcome->failure = decoded.failure;
          // Freeing a large seed's rows takes the loop too long.
          outcome->rows = freedOffLoop(scheduler, std::move(decoded.rows));
        } catch (...) {
          outcome->failure = std::current_exception();
        }
        return outcome;
      });
  std::shared_ptr<SeedOutcome> outcome = co_await decoding;
  decoding = Future<std::shared_ptr<SeedOutcome>>();
  // Tested before the failure: a seed that broke after its array was read still replaces the
  // catalogue with the rows it gave.
  if (outcome->replaces) {
    // Approved rows merged into the catalogue go with it.
    seedRows_ = std::move(outcome->rows);
    loopRows_.clear();
    centralChanged();
  }
  // Zero keeps the callers from recording the version, even when part of the seed is now in place.
  if (outcome->failure) {
    // No stack in standard C++20: the error's type stands in its place.
    parts_.logger.debug("loadFennockSeedCatalog failed: " + errorText(outcome->failure) + "\n" +
                        errorTypeName(outcome->failure));
    co_return 0;
  }
  notify();
  co_return outcome->stored;
}

// Two commits on a worker, since a synced commit on the loop waits on the
// disk: the version, whose failure is answered, and the catalogue key's
// removal, whose failure is not.
Future<bool> PlatformStore::recordSeedLoaded() {
  Scheduler& scheduler = parts_.scheduler;
  // Both commits are started before either is awaited, so the removal goes ahead even when the
  // version is not stored.
  Future<bool> version = parts_.preferences.commitValues(
      scheduler, {{std::string(pref_keys::kCentralSeedVersion), int64_t{kSeedVersion}}}, {});
  // The removal goes through the write queue, so a catalogue write queued earlier cannot land
  // after it and bring the list back.
  Future<void> removal = writeInOrder({}, {std::string(pref_keys::kPlatformCatalog)});
  const bool stored = co_await version;
  co_await removal;
  co_return stored;
}

Future<void> PlatformStore::refreshApprovedCatalog() {
  // A running pull is shared by its callers, which is what keeps pulls one at a time.
  if (pull_) return *pull_;
  // `lastPull_` is set by a pull that went through, so after a failed one the next call tries
  // again without waiting.
  if (lastPull_ && parts_.scheduler.now() - *lastPull_ < kApprovedFreshFor) return Future<void>::done();
  Future<void> pulling = pullApprovedCatalog();
  if (pulling.isDone()) return pulling;
  pull_ = pulling;
  pulling.onComplete([this](const Future<void>&) { pull_.reset(); });
  return pulling;
}

bool PlatformStore::cloudReady() const {
  if (!parts_.documents) return false;
  // Without a `cloudAvailable` check the cloud counts as ready as soon as there is a document
  // source.
  return !parts_.cloudAvailable || parts_.cloudAvailable();
}

void PlatformStore::readApprovedCache() {
  const auto text = parts_.preferences.getString(pref_keys::kApprovedCentral);
  const Json list = text && !text->empty() ? Json::parse(*text) : Json::array();
  if (!list.is_array()) throw BrokenPlatformKey(std::string(pref_keys::kApprovedCentral));
  for (const Json& element : list) {
    CentralProduct product = CentralProduct::fromJson(element);
    // Each cached row goes into both `approved_` and the catalogue, before the cloud is asked, so
    // earlier approvals are there when it cannot be reached.
    approved_.assign(product.id, product);
    putCentral(std::move(product));
  }
}

Future<std::vector<CentralProduct>> PlatformStore::pullApprovedPages() {
  if (!cloudReady()) throw StateError("cloud not initialised");
  // Pages gather here and reach the store together: if one page fails or runs out of time, the
  // rows of the pages before it are dropped.
  std::vector<CentralProduct> pulled;
  std::optional<DocumentSnapshot> after;
  while (true) {
    Query query = Query(CollectionPath(kApprovedCollection)).orderByDocumentId().limit(kApprovedPageSize);
    // Each page starts after the last document of the one before; ordering by document id makes
    // that position unique.
    if (after) query = query.startAfter(*after);
    Future<QuerySnapshot> reading = withTimeout(parts_.scheduler, parts_.documents->query(query, ReadSource::Server),
                                                kApprovedPageTimeout, "central catalog page");
    const QuerySnapshot page = co_await reading;
    for (const DocumentSnapshot& doc : page.docs) pulled.push_back(approvedProduct(doc));
    // A short page is the last. When the total is an exact multiple of the page size, one more,
    // empty page is read and ends the loop here, before back() is called on it.
    if (page.docs.size() < size_t(kApprovedPageSize)) break;
    after = page.docs.back();
  }
  co_return pulled;
}

Future<void> PlatformStore::pullApprovedCatalog() {
  // The failure is kept, logged and not passed on, so a caller that awaits the pull goes on with
  // the rows it has.
  std::exception_ptr failure;
  try {
    readApprovedCache();
    Future<std::vector<CentralProduct>> paging = pullApprovedPages();
    const std::vector<CentralProduct> pulled = co_await paging;
    // The cache is built anew from this pull's rows and replaces the stored text as a whole.
    Json cache = Json::array();
    for (const CentralProduct& product : pulled) {
      approved_.assign(product.id, product);
      putCentral(product);
      cache.push_back(product.toJson());
    }
    // Pulls run one at a time, so their cache writes land in order.
    Future<bool> caching = parts_.preferences.commitStrings(
        parts_.scheduler, {{std::string(pref_keys::kApprovedCentral), cache.dump()}}, {});
    co_await caching;  // a failure is ignored
    // Reached when all pages were read, even if the cache could not be written.
    lastPull_ = parts_.scheduler.now();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) parts_.logger.debug("central catalog approved pull failed: " + errorText(failure));
  notify();
}

void PlatformStore::putCentral(CentralProduct product) {
  // The id is copied first because the product is moved away in the same call that takes the id.
  const std::string id = product.id;
  loopRows_.assign(id, std::move(product));
  centralChanged();
}

size_t PlatformStore::centralCount() const {
  size_t count = seedRows_ ? seedRows_->products.size() : 0;
  // Loop rows that replace a seed row are already in the seed's size. Three seed rows with one
  // replaced and one new loop row make 4.
  for (const auto& [id, product] : loopRows_) {
    if (!seedRows_ || !seedRows_->find(id)) ++count;
  }
  return count;
}

size_t PlatformStore::centralImageCount() const {
  size_t count = seedRows_ ? seedRows_->images : 0;
  for (const auto& [id, product] : loopRows_) {
    const CentralProduct* replaced = seedRows_ ? seedRows_->find(id) : nullptr;
    // The replaced row's photo was counted in `images`, and loop ids are unique, so the count
    // cannot fall below zero. With 2 photos in the seed, replacing one by a row without gives 1.
    if (replaced && centralHasImage(replaced->imageUrl)) --count;
    if (centralHasImage(product.imageUrl)) ++count;
  }
  return count;
}

void PlatformStore::forEachCentralUnsorted(const std::function<void(const CentralProduct&)>& visit) const {
  // The approved rows come first, in the order of the barcode map. A product that is also in the
  // catalogue is visited twice, so the visitor must cope with repeats.
  for (const auto& [id, product] : approved_) visit(product);
  forEachCentral(visit);
}

// Visits an id once, in seed order and then the added rows in loop order. The visitor must not
// change the catalogue, since the references look into the rows being walked.
void PlatformStore::forEachCentral(const std::function<void(const CentralProduct&)>& visit) const {
  if (seedRows_) {
    for (const CentralProduct& product : seedRows_->products) {
      const CentralProduct* replaced = loopRows_.find(product.id);
      visit(replaced ? *replaced : product);
    }
  }
  for (const auto& [id, product] : loopRows_) {
    if (!seedRows_ || !seedRows_->find(id)) visit(product);
  }
}

std::vector<CentralProduct> PlatformStore::centralProducts() const {
  std::vector<CentralProduct> products;
  products.reserve(centralCount());
  forEachCentral([&](const CentralProduct& p) { products.push_back(p); });
  // Names are compared by UTF-16 order and equal names keep the order of forEachCentral, so the
  // same rows give the same list.
  std::stable_sort(products.begin(), products.end(),
                   [](const CentralProduct& a, const CentralProduct& b) { return utf16Less(a.name, b.name); });
  return products;
}

size_t PlatformStore::centralMemoryBytes() const {
  // Counts a string's own heap block with its terminator: a capacity of 30 adds 31. Short strings
  // live inside the object, which sizeof already covers.
  auto textBytes = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
  // An estimate of the map and the seed rows; `approved_` and `loopRows_` are not part of it.
  size_t bytes = map_ ? map_->memoryBytes() : 0;
  if (seedRows_) {
    bytes += seedRows_->products.capacity() * sizeof(CentralProduct);
    // A hash node a row: the key view, the slot and the bucket.
    bytes += seedRows_->byId.size() * (sizeof(std::string_view) + 2 * sizeof(void*) + sizeof(uint32_t)) +
             seedRows_->byId.bucket_count() * sizeof(void*);
    for (const CentralProduct& p : seedRows_->products) {
      bytes += textBytes(p.id) + textBytes(p.name) + textBytes(p.category) + textBytes(p.unit) + textBytes(p.barcode) +
               (p.imageUrl ? textBytes(*p.imageUrl) : 0);
    }
  }
  return bytes;
}

// The map follows the changes of a turn at once in the next: built there
// for a small catalogue, on a worker for a large one while the former map
// answers.
void PlatformStore::centralChanged() {
  // Raised even when a build is already on its way: that is how finishMap sees that its map is out
  // of date.
  ++centralVersion_;
  if (mapBuilding_ || mapScheduled_) return;
  mapScheduled_ = true;
  // Putting a thousand rows in one turn posts once. The weak pointer is tested before any field is
  // touched, since the store may be gone when the task runs.
  parts_.scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    mapScheduled_ = false;
    if (!mapBuilding_) buildMap();
  });
}

void PlatformStore::buildMap() {
  // The version is taken together with the copies below, so it names exactly the state the map is
  // built from.
  const uint64_t version = centralVersion_;
  auto approved = listOf(approved_);
  auto loop = listOf(loopRows_);
  // Counts an id again for each list it is in, so it is the work of the build and not the number
  // of products.
  const size_t rows = approved->size() + loop->size() + (seedRows_ ? seedRows_->products.size() : 0);
  if (rows <= kLoopMapRows) {
    finishMap(mapOver(std::move(approved), seedRows_, std::move(loop)), version);
    return;
  }
  // Set before the worker starts, so changes from here on post no second build and wait for
  // finishMap.
  mapBuilding_ = true;
  runInBackground(parts_.scheduler, [approved, seed = seedRows_, loop] { return mapOver(approved, seed, loop); })
      .onComplete([this, version,
                   alive = std::weak_ptr<bool>(alive_)](const Future<std::shared_ptr<const CentralBarcodeMap>>& built) {
        if (!alive.lock()) return;
        mapBuilding_ = false;
        if (built.hasError()) {
          parts_.logger.debug("central barcode map failed: " + errorText(built.exception()));
          return;
        }
        finishMap(built.get(), version);
      });
}

void PlatformStore::finishMap(std::shared_ptr<const CentralBarcodeMap> map, uint64_t version) {
  // The former map may hold the last reference to a replaced seed.
  map_ = std::move(map);
  mapVersion_ = version;
  // A change during the build leads straight to another. If version 7 was built while the store
  // moved to 8, the map of 7 answers meanwhile and the waiters stay until 8 is in.
  if (centralVersion_ != mapVersion_) {
    buildMap();
    return;
  }
  // The waiters are taken out before they are answered, so one that asks again meanwhile joins a
  // fresh list and not the one being walked.
  auto waiters = std::move(mapWaiters_);
  mapWaiters_.clear();
  for (auto& waiter : waiters) waiter.setValue(map_);
}

Future<std::shared_ptr<const CentralBarcodeMap>> PlatformStore::currentBarcodeMap() {
  // A map of the present version is given at once; otherwise the caller waits for one that has
  // caught up with the changes.
  if (mapVersion_ == centralVersion_) return Future<std::shared_ptr<const CentralBarcodeMap>>::value(map_);
  Promise<std::shared_ptr<const CentralBarcodeMap>> waiter;
  mapWaiters_.push_back(waiter);
  return waiter.future();
}

void PlatformStore::persistCatalog() {
  // A catalogue above the limit is not written at all, not cut to fit; what was stored before
  // stays.
  if (centralCount() > kMaxStoredCatalogRows) return;
  std::vector<CentralProduct> rows;
  forEachCentral([&](const CentralProduct& p) { rows.push_back(p); });
  writeText(pref_keys::kPlatformCatalog, listText(rows));
}

Future<void> PlatformStore::persistShops() { return writeText(pref_keys::kPlatformShops, listText(shops_)); }
Future<void> PlatformStore::persistBranches() { return writeText(pref_keys::kPlatformBranches, listText(branches_)); }

Future<void> PlatformStore::writeText(std::string_view key, std::optional<std::string> text) {
  // No text means that a row could not be written as JSON. Nothing is queued, and the stored list
  // stays as it was.
  if (!text) return Future<void>::done();
  return writeInOrder({{std::string(key), std::move(*text)}}, {});
}

// A synced commit on the loop would wait on the disk, so each commits on the
// store's worker; one after another, so an older list never lands over a
// newer one.
Future<void> PlatformStore::writeInOrder(std::vector<std::pair<std::string, std::string>> entries,
                                         std::vector<std::string> removals) {
  // The new write waits on the last one and then becomes the last: with A running, B waits on A
  // and C on B. The future returned ends with this write.
  writes_ = commitAfter(writes_, std::move(entries), std::move(removals));
  return writes_;
}

Future<void> PlatformStore::commitAfter(Future<void> before, std::vector<std::pair<std::string, std::string>> entries,
                                        std::vector<std::string> removals) {
  co_await before;  // never fails
  // The error is caught here because the next write awaits this future: one passed on would stop
  // the whole queue behind it.
  try {
    Future<bool> committing =
        parts_.preferences.commitStrings(parts_.scheduler, std::move(entries), std::move(removals));
    co_await committing;  // a failure is ignored
  } catch (const std::exception& error) {
    parts_.logger.debug(std::string("platform store: write failed: ") + error.what());
  }
}

std::vector<PlatformShop> PlatformStore::shops() const {
  std::vector<PlatformShop> sorted = shops_;
  // Newest first; shops created at the same moment keep their stored order. The sort works on a
  // copy, so the stored order does not change.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PlatformShop& a, const PlatformShop& b) { return a.createdAt.isAfter(b.createdAt); });
  return sorted;
}

std::vector<PlatformBranch> PlatformStore::branches() const {
  std::vector<PlatformBranch> sorted = branches_;
  // By shop, then headquarters before the other branches, then by code.
  std::stable_sort(sorted.begin(), sorted.end(), [](const PlatformBranch& a, const PlatformBranch& b) {
    if (a.shopId != b.shopId) return a.shopId < b.shopId;
    if (a.isHeadquarters != b.isHeadquarters) return a.isHeadquarters;
    return a.code < b.code;
  });
  return sorted;
}

Future<PlatformShop> PlatformStore::registerShop(std::string email, std::string shopName, std::string ownerName,
                                                 std::string phone, std::string requestedId) {
  const std::string digits = digitsOf(phone);
  std::string id = trimWhitespace(requestedId);
  // A requested id wins, then a phone with enough digits: "081-234-5678" gives "0812345678". A
  // short one such as "12-34" falls to "store_" and the first eight characters of a new UUID.
  if (id.empty()) id = digits.size() >= kMinPhoneIdDigits ? digits : "store_" + newUuidV4().substr(0, 8);
  // No await stands between this check and the insert in upsertShop, so another registration
  // cannot take the id in between on the loop.
  const bool taken = std::any_of(shops_.begin(), shops_.end(), [&](const PlatformShop& s) { return s.id == id; });
  if (taken) throw StateError(kTakenIdPrefix + id);

  const DateTime now = parts_.clock.now();
  PlatformShop shop{.id = id,
                    .name = trimWhitespace(shopName),
                    .ownerName = trimWhitespace(ownerName),
                    .phone = trimWhitespace(phone),
                    .email = trimWhitespace(email),
                    .createdAt = now,
                    .note = "",
                    .pinHint = buildSettings().defaultOwnerPin};
  Future<void> shopSaved = upsertShop(shop);
  // Waits for the write to end; a write that failed is passed over in commitAfter and does not
  // fail the registration.
  co_await shopSaved;
  Future<void> branchSaved = upsertBranch({.id = "br_" + newUuidV4().substr(0, 8),
                                           .shopId = id,
                                           .code = "00000",
                                           .name = "สำนักงานใหญ่",
                                           .phone = shop.phone,
                                           .managerName = shop.ownerName,
                                           .isHeadquarters = true,
                                           .status = BranchStatus::active,
                                           .createdAt = now});
  co_await branchSaved;
  co_return shop;
}

Future<void> PlatformStore::upsertShop(PlatformShop shop) {
  auto found = std::find_if(shops_.begin(), shops_.end(), [&](const PlatformShop& s) { return s.id == shop.id; });
  if (found == shops_.end()) {
    shops_.push_back(std::move(shop));
  } else {
    *found = std::move(shop);
  }
  // Listeners hear of the change when it is in memory; the returned future ends later, with the
  // write.
  notify();
  return persistShops();
}

Future<void> PlatformStore::upsertBranch(PlatformBranch branch) {
  // A shop keeps at most one headquarters: saving B as headquarters clears the mark on A of the
  // same shop. The branch's own id is left out, since its row is replaced below anyway.
  if (branch.isHeadquarters) {
    for (PlatformBranch& other : branches_) {
      if (other.shopId == branch.shopId && other.id != branch.id) other.isHeadquarters = false;
    }
  }
  auto found =
      std::find_if(branches_.begin(), branches_.end(), [&](const PlatformBranch& b) { return b.id == branch.id; });
  if (found == branches_.end()) {
    branches_.push_back(std::move(branch));
  } else {
    *found = std::move(branch);
  }
  notify();
  return persistBranches();
}

}  // namespace tamberlo
