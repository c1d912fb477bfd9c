#include "services/sync/sale_queue.hpp"

#include <algorithm>
#include <array>
#include <deque>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "platform/async/background.hpp"
#include "platform/async/usable_cores.hpp"
#include "services/sync/stored_sale.hpp"

namespace tamberlo {

namespace {

// Rows merged per turn of the loop, stored rows read per turn at hydration,
// rows written per transaction and row removals (a transaction each) per
// turn: each slice stays well within one frame.
constexpr size_t kRowsPerTurn = 128;
constexpr size_t kRowsPerPage = 256;
constexpr size_t kRowsPerCommit = 64;
constexpr size_t kRemovalsPerTurn = 8;
// Rows a persist leaves waiting for the next write at most: more (marks of a
// day's uploads) go in commits of their own, not into a sale's.
constexpr size_t kMarkedRowsStaged = 8;
// Decoded rows taken into memory per turn at hydration, the most threads
// that read and decode a long history, and the parts each of them reads, so
// that the first parts are taken while the last are still read.
constexpr size_t kRowsTakenPerTurn = 2048;
constexpr size_t kScanWorkers = 4;
constexpr size_t kScanPartsPerWorker = 4;
constexpr std::array kDeviceFlags = {"cloudSynced", "stockApplied", "receiptPrinted"};

const std::string kEnqueueFailed(SaleQueue::kNotStoredMessage);
const std::string kHistoryWriteFailed = "บันทึกประวัติขายในเครื่องไม่สำเร็จ";
const std::string kStorageNotReady = "พื้นที่เก็บข้อมูลไม่พร้อม";

// The stored bill with only its printed or synced mark turned on.
bool onlyMarkedDone(const Sale& stored, const Sale& result) {
  return MemorySaleQueue::sameUpload(stored, result) && stored.stockApplied == result.stockApplied &&
         (!stored.cloudSynced || result.cloudSynced) && (!stored.receiptPrinted || result.receiptPrinted);
}

std::string contentWithoutFlags(const Sale& sale) {
  nlohmann::ordered_json json = sale.toJson();
  for (const char* flag : kDeviceFlags) json.erase(flag);
  return json.dump();
}

// Resolves to the future's error, or null once it succeeded; never fails.
Future<std::exception_ptr> settle(const Future<void>& future) {
  return future.then([] { return std::exception_ptr(); }).onError([](std::exception_ptr error) { return error; });
}

}  // namespace

// What one persist works from, taken before it waits for the lock, and what
// it wrote and removed.
struct MemorySaleQueue::PersistSnapshot {
  KeyedRows<SaleRow> unsaved;
  KeyedRows<SaleRow> base;
  SaleKeySet inserts;
  KeyedRows<SaleRow> removals;
  KeyedRows<SaleRow> journalPending;
  SaleKeySet unconfirmedMarks;  // stock marks stored only with their levels
  KeyedRows<SaleRow> written;   // merged results, also those the fence kept out
  KeyedRows<SaleRow> removed;
};

MemorySaleQueue::MemorySaleQueue(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                                 Clock& clock, Logger& logger, SaleHistoryLock& history)
    : preferences_(preferences),
      fence_(fence),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      history_(history),
      stored_(preferences, fence) {}

MemorySaleQueue::~MemorySaleQueue() {
  *alive_ = false;
  persistTimer_.cancel();
}

// --- keys and comparisons ---------------------------------------------------

std::string MemorySaleQueue::journalSuffix(const SaleKey& key) { return key.storageSuffix(); }

std::string MemorySaleQueue::journalKey(const Sale& sale) {
  return pref_keys::perShop(pref_keys::kSaleJournalV2Prefix, journalSuffix(SaleKey::of(sale)));
}

std::string MemorySaleQueue::legacyJournalKey(const Sale& sale) {
  return pref_keys::perShop(pref_keys::kSaleJournalV1Prefix, sale.id);
}

bool MemorySaleQueue::isJournal(std::string_view key) {
  return key.starts_with(pref_keys::kSaleJournalV1Prefix) || key.starts_with(pref_keys::kSaleJournalV2Prefix);
}

bool MemorySaleQueue::sameUpload(const Sale& a, const Sale& b) {
  if (!(SaleKey::of(a) == SaleKey::of(b))) return false;
  return &a == &b || contentWithoutFlags(a) == contentWithoutFlags(b);
}

bool MemorySaleQueue::sameReceipt(const Sale& a, const Sale& b) {
  return SaleKey::of(a) == SaleKey::of(b) && a.toJson().dump() == b.toJson().dump();
}

// --- listeners --------------------------------------------------------------

Subscription MemorySaleQueue::listen(std::function<void()> listener) {
  const uint64_t id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) listeners_.erase(id);
  });
}

void MemorySaleQueue::notify() {
  auto current = listeners_;
  for (auto& [id, listener] : current) listener();
}

// --- rows -------------------------------------------------------------------

void MemorySaleQueue::put(const SaleRow& sale, const PutOptions& options) {
  const SaleKey key = SaleKey::of(*sale);
  if (!unsaved_.contains(key)) {
    const SaleRow* current = sales_.find(key);
    base_.set(key, current ? *current : options.accepted);
  }
  sales_.set(key, sale);
  unsaved_.set(key, sale);
  if (options.allowInsert) inserts_.insert(key);
  removals_.erase(key);
}

void MemorySaleQueue::remove(const SaleKey& key) {
  const SaleRow* current = sales_.find(key);
  if (!current) return;
  SaleRow removed = *current;
  sales_.erase(key);
  unsaved_.erase(key);
  base_.erase(key);
  inserts_.erase(key);
  memberEdits_.erase(key);
  removals_.set(key, std::move(removed));
}

void MemorySaleQueue::reloadQuietly() {
  try {
    preferences_.reload();
  } catch (...) {
  }
}

SaleRow MemorySaleQueue::storedJournal(const std::string& prefKey, const SaleKey& key) const {
  const auto text = preferences_.getString(prefKey);
  if (!text) return nullptr;
  SaleRow sale = decodeStoredSale(*text);
  return sale && SaleKey::of(*sale) == key ? sale : nullptr;
}

// --- hydration --------------------------------------------------------------

Future<void> MemorySaleQueue::hydrate(std::string /*storeId*/) {
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> MemorySaleQueue::doHydrate() {
  co_await fence_.fencedStores();
  reloadQuietly();
  auto unmigrated = std::make_shared<std::vector<SaleRow>>();
  const Future<void> migration = history_.run([this, unmigrated] { return migrateUnderLock(unmigrated); });
  auto failure = co_await settle(migration);
  if (failure) {
    logger_.debug("sale history migration failed: " + errorText(failure));
    reloadQuietly();
  }
  co_await loadRows();
  // The array stays until its rows are durable; meanwhile they are pending
  // rows that the next persist writes.
  for (const SaleRow& sale : *unmigrated) {
    if (!sales_.contains(SaleKey::of(*sale))) put(sale, {.allowInsert = true, .accepted = sale});
  }
  replayJournals();
  co_await purgeDemoSeedSales();
  hydrated_ = true;
  notify();
}

// Moves a history stored as one array into rows: the rows first (a row
// already stored wins, as another writer or an interrupted run stored it),
// then the array goes, so a kill at any point loses and doubles nothing.
// Elements that are not sales stay in the array as they are.
Future<void> MemorySaleQueue::migrateUnderLock(const std::shared_ptr<std::vector<SaleRow>>& taken) {
  const std::shared_ptr<std::vector<SaleRow>> unmigrated = taken;
  preferences_.reload();
  KeyedRows<SaleRow> rows;
  std::vector<nlohmann::ordered_json> kept;
  {
    const auto text = preferences_.getString(pref_keys::kSaleQueue);
    if (!text || text->empty()) co_return;
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) co_return;
    for (auto& element : list) {
      if (SaleRow sale = decodeSale(element)) {
        rows.set(SaleKey::of(*sale), sale);
      } else {
        kept.push_back(std::move(element));
      }
    }
  }
  if (rows.empty()) co_return;  // nothing left to move
  std::vector<SaleRow> missing;
  for (const auto& [key, sale] : rows) {
    unmigrated->push_back(sale);
    if (!stored_.contains(key)) missing.push_back(sale);
  }
  co_await writeRows(missing);
  if (kept.empty()) {
    if (!preferences_.remove(pref_keys::kSaleQueue)) throw StateError(kHistoryWriteFailed);
  } else {
    std::string text = "[";
    for (size_t i = 0; i < kept.size(); ++i) text += (i > 0 ? "," : "") + kept[i].dump();
    text += "]";
    auto saved = co_await deletionGuardedSetString(fence_, preferences_, std::string(pref_keys::kSaleQueue), text);
    if (!saved) throw StateError(kHistoryWriteFailed);
  }
  unmigrated->clear();
}

// A history of one page is decoded here. A longer one is read and decoded
// on worker threads, in parts, straight from the file when the store can be
// read so: one part more than there are workers is in flight, and each part
// is taken in store order, a slice of rows per turn, while later ones are
// still read.
Future<void> MemorySaleQueue::loadRows() {
  Preferences::TextPage first = stored_.readPage(0, kRowsPerPage);
  if (first.entries.size() < kRowsPerPage) {
    for (auto& [key, sale] : SaleRowStore::decode(first.entries)) {
      if (!unsaved_.contains(key)) sales_.set(std::move(key), std::move(sale));
    }
    co_return;
  }
  const size_t workers = std::min(usableCores(), kScanWorkers);
  std::vector<Preferences::TextScan> scans = stored_.scans(first.next, workers * kScanPartsPerWorker);
  if (scans.empty()) {
    co_await loadRowPages();
    co_return;
  }
  std::deque<Future<ScannedPart>> reading;
  reading.push_back(runInBackground(scheduler_, [rows = std::move(first.entries)] {
    return std::make_shared<std::vector<SaleRowStore::Decoded>>(SaleRowStore::decode(rows));
  }));
  size_t started = 0;
  size_t taken = 0;
  while (!reading.empty()) {
    for (; started < scans.size() && reading.size() <= workers; ++started) {
      reading.push_back(scanInBackground(std::move(scans[started])));
    }
    const Future<ScannedPart> next = reading.front().onError([](std::exception_ptr) { return ScannedPart(); });
    reading.pop_front();
    const ScannedPart part = co_await next;
    if (!part) {
      // What was taken is read again, in place.
      logger_.debug("sale history scan failed; read page by page");
      co_await loadRowPages();
      co_return;
    }
    for (auto& [key, sale] : *part) {
      if (!unsaved_.contains(key)) sales_.set(std::move(key), std::move(sale));
      if (++taken % kRowsTakenPerTurn == 0) co_await delayFor(scheduler_, std::chrono::milliseconds(0));
    }
  }
}

// Null when the part could not be read.
Future<MemorySaleQueue::ScannedPart> MemorySaleQueue::scanInBackground(Preferences::TextScan scan) {
  return runInBackground(scheduler_, [scan = std::move(scan)] {
    auto rows = std::make_shared<std::vector<SaleRowStore::Decoded>>();
    const bool read = scan([&rows](std::string_view key, std::string_view text) {
      if (auto row = SaleRowStore::decodeRow(key, text)) rows->push_back(std::move(*row));
    });
    return read ? rows : ScannedPart();
  });
}

// Reads the stored rows a page per turn, decoded on worker threads a few
// pages at once and taken in store order.
Future<void> MemorySaleQueue::loadRowPages() {
  const size_t inFlight = std::max<size_t>(2, usableCores());
  std::deque<Future<std::vector<SaleRowStore::Decoded>>> decoding;
  int64_t cursor = 0;
  bool more = true;
  while (more || !decoding.empty()) {
    while (more && decoding.size() < inFlight) {
      Preferences::TextPage page = stored_.readPage(cursor, kRowsPerPage);
      cursor = page.next;
      more = page.entries.size() == kRowsPerPage;
      if (page.entries.empty()) break;
      decoding.push_back(
          runInBackground(scheduler_, [rows = std::move(page.entries)] { return SaleRowStore::decode(rows); }));
    }
    if (decoding.empty()) break;
    const Future<std::vector<SaleRowStore::Decoded>> next = std::move(decoding.front());
    decoding.pop_front();
    const std::vector<SaleRowStore::Decoded> sales = co_await next;
    for (const auto& [key, sale] : sales) {
      if (!unsaved_.contains(key)) sales_.set(key, sale);
    }
  }
}

void MemorySaleQueue::replayJournals() {
  std::vector<std::string> journals;
  try {
    // The newer journal first.
    journals = preferences_.keysWithPrefix(pref_keys::kSaleJournalV2Prefix);
    for (auto& key : preferences_.keysWithPrefix(pref_keys::kSaleJournalV1Prefix)) journals.push_back(std::move(key));
  } catch (...) {
    logger_.debug("sale journal unavailable: " + errorText(std::current_exception()));
    return;
  }
  for (const auto& prefKey : journals) {
    const auto text = preferences_.getString(prefKey);
    if (!text) continue;
    try {
      const auto json = nlohmann::ordered_json::parse(*text);
      if (!json.is_object()) throw StateError("journal entry is not an object");
      auto sale = std::make_shared<const Sale>(Sale::fromJson(json));
      if (prefKey != journalKey(*sale) && prefKey != legacyJournalKey(*sale)) continue;
      const SaleKey key = SaleKey::of(*sale);
      if (sales_.contains(key)) continue;
      journalPending_.set(key, sale);
      put(sale, {.allowInsert = true, .accepted = sale});
    } catch (...) {
      logger_.debug("sale journal recovery failed: " + errorText(std::current_exception()));
    }
  }
}

Future<void> MemorySaleQueue::purgeDemoSeedSales() {
  // The demo shop's seeded bills; a real shop's sales stay whatever the
  // seller is called.
  std::vector<SaleKey> seeded;
  for (const auto& [key, sale] : sales_) {
    if (sale->soldBy == "demo" && DemoShop::isDemo(sale->storeId)) seeded.push_back(key);
  }
  if (seeded.empty()) co_return;
  for (const auto& key : seeded) remove(key);
  dirty_ = true;
  // A failed write is logged by the persist and retried with the next change.
  const Future<void> flush = flushPersist();
  auto outcome = co_await settle(flush);
  (void)outcome;
}

// --- durable write of a new sale ---------------------------------------------

Future<void> MemorySaleQueue::enqueue(Sale sale) { return enqueue(std::move(sale), {}); }

Future<void> MemorySaleQueue::enqueue(Sale sale, StockTake take, CommitTexts alongside) {
  if (sale.id.empty()) return Future<void>::failed(StateError("ไม่พบรหัสบิล"));
  const SaleKey key = SaleKey::of(sale);
  if (sales_.contains(key)) return Future<void>::done();
  if (auto running = enqueuesInFlight_.find(key); running != enqueuesInFlight_.end()) return running->second;
  const SaleRow accepted = std::make_shared<const Sale>(std::move(sale));
  Future<void> commit = enqueueDurably(accepted, take, alongside);
  if (commit.isDone()) return commit;
  enqueuesInFlight_.emplace(key, commit);
  commit.onComplete([this, key, alive = std::weak_ptr<bool>(alive_)](const Future<void>&) {
    if (alive.lock()) enqueuesInFlight_.erase(key);
  });
  return commit;
}

Future<void> MemorySaleQueue::enqueueDurably(const SaleRow& accepted, const StockTake& givenTake,
                                             const CommitTexts& givenAlongside) {
  const SaleRow sale = accepted;
  const CommitTexts alongside = givenAlongside;
  // The stock moves and its texts are read before the commit is queued, as
  // a change's are, so commits of levels reach storage in the order the
  // levels moved.
  std::optional<StockMoved> moved;
  if (givenTake) {
    try {
      moved = givenTake(*sale);
    } catch (...) {
      logger_.debug("sale stock not taken with its receipt: " + errorText(std::current_exception()));
    }
  }
  std::optional<CommitTexts> stock;
  if (moved) stock = moved->texts;
  auto stockStored = std::make_shared<bool>(false);
  const Future<void> commit = history_.run(
      [this, sale, stock, alongside, stockStored] { return commitUnderLock(sale, stock, alongside, stockStored); });
  auto failure = co_await settle(commit);
  if (failure) {
    logger_.debug("sale receipt commit failed: " + errorText(failure));
    reloadQuietly();
  }
  if (moved && !*stockStored) co_await moveStockBack(*moved);
  if (failure) throw StateError(kEnqueueFailed);
  notify();
  schedulePersist();
}

Future<void> MemorySaleQueue::commitUnderLock(const SaleRow& accepted, const std::optional<CommitTexts>& givenStock,
                                              const CommitTexts& givenAlongside,
                                              const std::shared_ptr<bool>& givenStockStored) {
  const SaleRow sale = accepted;
  const auto stock = givenStock;
  const CommitTexts alongside = givenAlongside;
  const std::shared_ptr<bool> stockStored = givenStockStored;
  preferences_.reload();
  const SaleKey key = SaleKey::of(*sale);
  const SaleRowStore::Stored stored = stored_.read(key);
  SaleRow durable = stored.sale;
  if (!durable) durable = storedJournal(journalKey(*sale), key);
  if (!durable) durable = storedJournal(legacyJournalKey(*sale), key);
  if (durable) {
    sales_.set(key, durable);
    co_return;
  }
  if (stored.unreadable()) {
    // What storage holds under the key is never overwritten: the sale waits
    // in a journal entry of its own.
    auto written = co_await deletionGuardedSetString(fence_, preferences_, journalKey(*sale), sale->toJson().dump());
    if (!written) throw StateError(kStorageNotReady);
    journalPending_.set(key, sale);
    put(sale, {.allowInsert = true, .accepted = sale});
    co_return;
  }
  // The sale's own row is its durable copy: one commit, nothing to clear
  // after it, and the levels its stock moved go in it.
  const SaleRow row = stock ? std::make_shared<const Sale>(sale->copyWith({.stockApplied = true})) : sale;
  std::vector<std::pair<std::string, std::string>> entries{{SaleRowStore::keyFor(key), SaleRowStore::textOf(*row)}};
  if (stock) entries.insert(entries.end(), stock->begin(), stock->end());
  entries.insert(entries.end(), alongside.begin(), alongside.end());
  const std::vector<bool> refused =
      co_await deletionGuardedSetStrings(fence_, preferences_, std::move(entries), kStorageNotReady);
  if (refused.at(0)) throw StateError(kStorageNotReady);
  *stockStored = stock.has_value();
  sales_.set(key, row);
  removals_.erase(key);
}

// The stored row merged with the mark; a row another writer removed is not
// brought back, one never stored yet is written whole.
Future<void> MemorySaleQueue::commitStockMark(const SaleRow& given,
                                              const std::vector<std::pair<std::string, std::string>>& alongside) {
  const SaleRow marked = given;
  std::vector<std::pair<std::string, std::string>> entries;
  preferences_.reload();
  const SaleKey key = SaleKey::of(*marked);
  const SaleRowStore::Stored stored = stored_.read(key);
  SaleRow row;
  if (stored.sale) {
    row = stored.sale->stockApplied ? stored.sale
                                    : std::make_shared<const Sale>(stored.sale->copyWith({.stockApplied = true}));
  } else if (!stored.present && inserts_.contains(key)) {
    row = marked;
  }
  if (row) entries.emplace_back(SaleRowStore::keyFor(key), SaleRowStore::textOf(*row));
  for (const auto& entry : alongside) entries.push_back(entry);
  if (entries.empty()) co_return;
  CommitStrings commit = [this](std::vector<std::pair<std::string, std::string>> batch) {
    return preferences_.commitStrings(scheduler_, std::move(batch), {});
  };
  // A fenced shop's texts are refused and stay out.
  co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(entries), kHistoryWriteFailed);
}

// --- debounce and flush -------------------------------------------------------

void MemorySaleQueue::schedulePersist() {
  dirty_ = true;
  persistTimer_.cancel();
  persistTimer_ = scheduler_.after(kPersistDebounce, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    // Failures are logged by the persist and stay pending for the next one.
    flushPersist().onError([](std::exception_ptr) {});
  });
}

Future<void> MemorySaleQueue::flushPersist() {
  persistTimer_.cancel();
  // A stock mark storage refused is pending too, even with no row left to
  // write: a row that only gained a mark since waits for the next write.
  if (!unsaved_.empty() || !removals_.empty() || !unconfirmedStockMarks_.empty()) dirty_ = true;
  std::exception_ptr lastFailure;
  while (dirty_ || persistInFlight_) {
    if (persistInFlight_) {
      auto failure = co_await settle(*persistInFlight_);
      lastFailure = failure;
      continue;
    }
    dirty_ = false;
    const uint64_t sequence = ++persistSequence_;
    Future<void> persist = persistNow();
    if (!persist.isDone()) {
      persistInFlight_ = persist;
      inFlightSequence_ = sequence;
    }
    auto failure = co_await settle(persist);
    lastFailure = failure;
    if (persistInFlight_ && inFlightSequence_ == sequence) persistInFlight_.reset();
  }
  // A write that failed leaves its changes pending; the caller must know.
  if (lastFailure) std::rethrow_exception(lastFailure);
}

// --- merge-on-write -------------------------------------------------------------

Future<void> MemorySaleQueue::persistNow() {
  auto snapshot = std::make_shared<PersistSnapshot>(PersistSnapshot{
      .unsaved = unsaved_,
      .base = base_,
      .inserts = inserts_,
      .removals = removals_,
      .journalPending = journalPending_,
  });
  for (const auto& [key, texts] : unconfirmedStockMarks_) snapshot->unconfirmedMarks.insert(key);
  const Future<void> persist = history_.run([this, snapshot] { return persistUnderLock(snapshot); });
  auto failure = co_await settle(persist);
  if (failure) {
    logger_.debug("sale history persist failed: " + errorText(failure));
    reloadQuietly();
    std::rethrow_exception(failure);
  }
  co_await retryStockMarks();
}

// A refused mark is committed again with its texts as they are now; one
// refused again waits for the next persist.
Future<void> MemorySaleQueue::retryStockMarks() {
  const auto marks = unconfirmedStockMarks_;
  std::exception_ptr lastFailure;
  for (const auto& [key, texts] : marks) {
    const SaleRow* row = sales_.find(key);
    if (!row || !(*row)->stockApplied) {
      unconfirmedStockMarks_.erase(key);
      continue;
    }
    auto failure = co_await settle(commitStockMarkOnce(*row, texts));
    if (failure) {
      logger_.debug("sale stock mark commit failed again: " + errorText(failure));
      reloadQuietly();
      lastFailure = failure;
      continue;
    }
    unconfirmedStockMarks_.erase(key);
  }
  // The persist that ran this must not report the mark durable.
  if (lastFailure) std::rethrow_exception(lastFailure);
}

namespace {

// The row to store for a local value L, given the stored row S and the value
// B before the local change. The device flags only ever turn true in storage;
// a change of the flags alone keeps content another writer stored.
SaleRow mergedRow(const SaleRow& local, const SaleRow& stored, const SaleRow* base) {
  if (!stored) return local;
  const Sale& s = *stored;
  const Sale& l = *local;
  const bool stockApplied = s.stockApplied || l.stockApplied;
  const bool receiptPrinted = s.receiptPrinted || l.receiptPrinted;
  if (base && *base && MemorySaleQueue::sameUpload(l, **base)) {
    const Sale& b = **base;
    const bool cloudSynced =
        MemorySaleQueue::sameUpload(s, b) && l.cloudSynced != b.cloudSynced ? l.cloudSynced : s.cloudSynced;
    return std::make_shared<const Sale>(
        s.copyWith({.cloudSynced = cloudSynced, .stockApplied = stockApplied, .receiptPrinted = receiptPrinted}));
  }
  return std::make_shared<const Sale>(l.copyWith({.stockApplied = stockApplied, .receiptPrinted = receiptPrinted}));
}

}  // namespace

// --- a change stored with its stock ---------------------------------------------

Future<SaleRow> MemorySaleQueue::commitChange(const SaleKey& givenKey, const SaleRow& givenBefore,
                                              const SaleRow& givenAfter, const StockMove& givenStock) {
  const SaleKey key = givenKey;
  const SaleRow before = givenBefore;
  const SaleRow after = givenAfter;
  // In memory at once, and kept out of the pending rows as a stock mark is:
  // no other write can store the change without its stock. The stock moves,
  // its texts are read and the commit is queued in one go, so commits of
  // levels reach storage in the order the levels moved.
  sales_.set(key, after);
  StockMoved moved = givenStock ? givenStock(*before, *after) : StockMoved{};
  std::vector<std::pair<std::string, std::string>> texts;
  // A mark storage refused is stored with the row, with its levels as they are now.
  const auto unconfirmed = unconfirmedStockMarks_.find(key);
  const bool carriesMark = unconfirmed != unconfirmedStockMarks_.end() && after->stockApplied;
  if (carriesMark && unconfirmed->second) texts = unconfirmed->second();
  for (auto& text : moved.texts) texts.push_back(std::move(text));
  auto written = std::make_shared<SaleRow>();
  const Future<void> commit =
      history_.run([this, before, after, texts, written] { return commitChangedRow(before, after, texts, written); });
  notify();
  auto failure = co_await settle(commit);
  if (!failure) {
    if (carriesMark) unconfirmedStockMarks_.erase(key);
    // The flags another writer stored come along.
    const SaleRow* now = sales_.find(key);
    if (now && *now == after && *written) sales_.set(key, *written);
    co_return sales_.contains(key) ? *sales_.find(key) : after;
  }
  logger_.debug("sale change commit failed: " + errorText(failure));
  reloadQuietly();
  if (const SaleRow* now = sales_.find(key); now && *now == after) sales_.set(key, before);
  notify();
  co_await moveStockBack(moved);
  std::rethrow_exception(failure);
}

// Commits queued after the refused one may have stored the moved levels:
// the levels moved back follow them.
Future<void> MemorySaleQueue::moveStockBack(const StockMoved& givenMoved) {
  const StockMoved moved = givenMoved;
  if (!moved.undo) co_return;
  const std::vector<std::pair<std::string, std::string>> back = moved.undo();
  if (back.empty()) co_return;
  const Future<void> restored = history_.run([this, back] { return commitTexts(back); });
  auto restoreFailure = co_await settle(restored);
  if (restoreFailure) logger_.debug("stock levels moved back not stored: " + errorText(restoreFailure));
}

// The stored row merged with the change, and the texts alongside, in one
// commit. A row that storage no longer holds, or cannot read, is not
// written, and neither are the texts: the change fails.
Future<void> MemorySaleQueue::commitChangedRow(const SaleRow& givenBefore, const SaleRow& givenAfter,
                                               const std::vector<std::pair<std::string, std::string>>& alongside,
                                               const std::shared_ptr<SaleRow>& givenWritten) {
  const SaleRow before = givenBefore;
  const SaleRow after = givenAfter;
  const std::shared_ptr<SaleRow> written = givenWritten;
  std::vector<std::pair<std::string, std::string>> entries;
  preferences_.reload();
  const SaleKey key = SaleKey::of(*after);
  const SaleRowStore::Stored stored = stored_.read(key);
  if (stored.unreadable() || (!stored.sale && !inserts_.contains(key))) throw StateError(kHistoryWriteFailed);
  const SaleRow row = mergedRow(after, stored.sale, &before);
  entries.emplace_back(SaleRowStore::keyFor(key), SaleRowStore::textOf(*row));
  for (const auto& entry : alongside) entries.push_back(entry);
  CommitStrings commit = [this](std::vector<std::pair<std::string, std::string>> batch) {
    return preferences_.commitStrings(scheduler_, std::move(batch), {});
  };
  // A fenced shop's texts are refused and stay out.
  co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(entries), kHistoryWriteFailed);
  *written = row;
}

Future<void> MemorySaleQueue::commitTexts(const std::vector<std::pair<std::string, std::string>>& given) {
  std::vector<std::pair<std::string, std::string>> texts = given;
  CommitStrings commit = [this](std::vector<std::pair<std::string, std::string>> batch) {
    return preferences_.commitStrings(scheduler_, std::move(batch), {});
  };
  co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(texts), kHistoryWriteFailed);
}

Future<void> MemorySaleQueue::persistUnderLock(const std::shared_ptr<PersistSnapshot>& taken) {
  const std::shared_ptr<PersistSnapshot> snapshot = taken;
  preferences_.reload();
  co_await removeStoredRows(*snapshot);
  co_await mergeStoredRows(*snapshot);
  clearSettled(*snapshot);
}

// A stored row that changed since it was removed here stays, and so does one
// that cannot be read.
Future<void> MemorySaleQueue::removeStoredRows(PersistSnapshot& snap) {
  size_t removedFromStorage = 0;
  for (const auto& [key, removed] : snap.removals) {
    const SaleRowStore::Stored stored = stored_.read(key);
    if (stored.unreadable() || (stored.sale && !sameReceipt(*stored.sale, *removed))) continue;
    snap.removed.set(key, removed);
    if (!stored.present) continue;
    if (!stored_.remove(key)) throw StateError(kHistoryWriteFailed);
    if (++removedFromStorage % kRemovalsPerTurn == 0) co_await delayFor(scheduler_, std::chrono::milliseconds(0));
  }
}

// Each unsaved row merged with its stored row; only rows whose stored text
// changes are written. A few rows that only gain a printed or synced mark
// ride with the store's next write instead of a commit of their own, each
// over the text read here, so another writer's change meanwhile stays: a
// kill before that write loses no sale and no stock, only the marks, and a
// sale uploaded again replaces its own receipt in the cloud.
Future<void> MemorySaleQueue::mergeStoredRows(PersistSnapshot& snap) {
  std::vector<SaleRow> changed;
  std::vector<SaleRowStore::Over> marked;
  size_t looked = 0;
  for (const auto& [key, local] : snap.unsaved) {
    if (++looked % kRowsPerTurn == 0) co_await delayFor(scheduler_, std::chrono::milliseconds(0));
    const SaleRowStore::Stored stored = stored_.read(key);
    if (stored.unreadable()) continue;  // kept as it is
    // A row another writer removed from storage is not brought back.
    if (!stored.sale && !snap.inserts.contains(key)) continue;
    SaleRow result = mergedRow(local, stored.sale, snap.base.find(key));
    const bool markStored = stored.sale && stored.sale->stockApplied;
    if (snap.unconfirmedMarks.contains(key) && result->stockApplied && !markStored) {
      result = std::make_shared<const Sale>(result->copyWith({.stockApplied = false}));
    }
    snap.written.set(key, result);
    if (stored.sale && sameReceipt(*stored.sale, *result)) continue;
    if (stored.sale && onlyMarkedDone(*stored.sale, *result)) {
      marked.push_back({.row = std::move(result), .read = stored.text});
    } else {
      changed.push_back(std::move(result));
    }
  }
  if (marked.size() > kMarkedRowsStaged) {
    for (SaleRowStore::Over& over : marked) changed.push_back(std::move(over.row));
    marked.clear();
  }
  // Rows the fence refused are settled too: a deleted shop's rows stay out.
  if (!marked.empty()) co_await stored_.stageOver(marked, kHistoryWriteFailed);
  co_await writeRows(changed);
}

Future<void> MemorySaleQueue::writeRows(const std::vector<SaleRow>& given) {
  const std::vector<SaleRow> rows = given;
  for (size_t from = 0; from < rows.size(); from += kRowsPerCommit) {
    if (from > 0) co_await delayFor(scheduler_, std::chrono::milliseconds(0));
    const size_t to = std::min(rows.size(), from + kRowsPerCommit);
    const std::vector<SaleRow> chunk(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                     rows.begin() + static_cast<std::ptrdiff_t>(to));
    co_await stored_.write(chunk);
  }
}

void MemorySaleQueue::clearSettled(const PersistSnapshot& snap) {
  for (const auto& [key, local] : snap.unsaved) {
    const SaleRow* live = unsaved_.find(key);
    if (!live || *live != local) continue;  // changed again while this persist ran
    unsaved_.erase(key);
    base_.erase(key);
    inserts_.erase(key);
    const SaleRow* result = snap.written.find(key);
    const SaleRow* inMemory = sales_.find(key);
    if (result && inMemory && *inMemory == local) {
      // A mark stored only with its levels stays on in memory meanwhile.
      const bool keepMark = local->stockApplied && !(*result)->stockApplied;
      sales_.set(key, keepMark ? std::make_shared<const Sale>((*result)->copyWith({.stockApplied = true})) : *result);
    }
  }
  for (const auto& [key, sale] : snap.written) clearJournals(key, *sale, true, snap);
  for (const auto& [key, sale] : snap.removed) clearJournals(key, *sale, false, snap);
  for (const auto& [key, removed] : snap.removals) {
    const SaleRow* live = removals_.find(key);
    if (live && *live == removed) removals_.erase(key);
  }
}

void MemorySaleQueue::clearJournals(const SaleKey& key, const Sale& sale, bool written,
                                    const PersistSnapshot& snapshot) {
  for (const std::string& prefKey : {journalKey(sale), legacyJournalKey(sale)}) {
    SaleRow entry = storedJournal(prefKey, key);
    if (!entry) continue;
    bool done = false;
    if (written) {
      const SaleRow* pending = snapshot.journalPending.find(key);
      done = sameUpload(*entry, sale) || (pending && sameUpload(*entry, **pending));
    } else {
      done = sameReceipt(*entry, sale);
    }
    // Cleared entries go straight to the store: they hold nothing new.
    if (done && !preferences_.remove(prefKey)) throw StateError("ล้างบิลสำรองที่บันทึกแล้วไม่สำเร็จ");
  }
  journalPending_.erase(key);
}

}  // namespace tamberlo
