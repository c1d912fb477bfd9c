#include "services/sync/sale_queue.hpp"

#include <algorithm>
#include <array>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/codec/base64.hpp"

namespace tamberlo {

namespace {

constexpr size_t kRowsPerYield = 128;
constexpr std::array kDeviceFlags = {"cloudSynced", "stockApplied", "receiptPrinted"};

const std::string kEnqueueFailed = "บันทึกบิลในเครื่องไม่สำเร็จ กรุณาตรวจพื้นที่ว่างแล้วลองอีกครั้ง";

// The sale of a stored JSON element, or null when it is not one.
SaleRow decodeSale(const nlohmann::ordered_json& element) {
  if (!element.is_object()) return nullptr;
  try {
    return std::make_shared<const Sale>(Sale::fromJson(element));
  } catch (...) {
    return nullptr;
  }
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
  KeyedRows<SaleRow> written;
  KeyedRows<SaleRow> removed;
};

MemorySaleQueue::MemorySaleQueue(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                                 Logger& logger, SaleHistoryLock& history)
    : preferences_(preferences), fence_(fence), scheduler_(scheduler), logger_(logger), history_(history) {}

MemorySaleQueue::~MemorySaleQueue() {
  *alive_ = false;
  persistTimer_.cancel();
}

// --- keys and comparisons ---------------------------------------------------

std::string MemorySaleQueue::journalSuffix(const SaleKey& key) {
  const std::string text = nlohmann::ordered_json::array({key.scope, key.saleId}).dump();
  return base64UrlEncode(text, true);
}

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
  try {
    SaleRow sale = decodeSale(nlohmann::ordered_json::parse(*text));
    return sale && SaleKey::of(*sale) == key ? sale : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// --- hydration --------------------------------------------------------------

Future<void> MemorySaleQueue::hydrate(std::string /*storeId*/) {
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> MemorySaleQueue::doHydrate() {
  co_await fence_.fencedStores();
  reloadQuietly();
  loadStoredArray();
  replayJournals();
  co_await purgeDemoSeedSales();
  hydrated_ = true;
  notify();
}

void MemorySaleQueue::loadStoredArray() {
  const auto text = preferences_.getString(pref_keys::kSaleQueue);
  if (!text || text->empty()) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return;
  KeyedRows<SaleRow> decoded;
  for (const auto& element : list) {
    if (SaleRow sale = decodeSale(element)) decoded.set(SaleKey::of(*sale), sale);
  }
  for (const auto& [key, sale] : decoded) sales_.set(key, sale);
  history_.knownText = *text;
  history_.knownRows = std::move(decoded);
}

void MemorySaleQueue::replayJournals() {
  std::vector<std::string> journals;
  try {
    for (auto& key : preferences_.keys()) {
      if (isJournal(key)) journals.push_back(std::move(key));
    }
  } catch (...) {
    logger_.debug("sale journal unavailable: " + errorText(std::current_exception()));
    return;
  }
  std::stable_partition(journals.begin(), journals.end(),
                        [](const std::string& key) { return key.starts_with(pref_keys::kSaleJournalV2Prefix); });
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

Future<void> MemorySaleQueue::enqueue(Sale sale) {
  if (sale.id.empty()) return Future<void>::failed(StateError("ไม่พบรหัสบิล"));
  const SaleKey key = SaleKey::of(sale);
  if (sales_.contains(key)) return Future<void>::done();
  if (auto running = enqueuesInFlight_.find(key); running != enqueuesInFlight_.end()) return running->second;
  const SaleRow accepted = std::make_shared<const Sale>(std::move(sale));
  Future<void> commit = enqueueDurably(accepted);
  if (commit.isDone()) return commit;
  enqueuesInFlight_.emplace(key, commit);
  commit.onComplete([this, key, alive = std::weak_ptr<bool>(alive_)](const Future<void>&) {
    if (alive.lock()) enqueuesInFlight_.erase(key);
  });
  return commit;
}

Future<void> MemorySaleQueue::enqueueDurably(const SaleRow& accepted) {
  const SaleRow sale = accepted;
  const Future<void> commit = history_.run([this, sale] { return commitUnderLock(sale); });
  auto failure = co_await settle(commit);
  if (failure) {
    logger_.debug("sale receipt commit failed: " + errorText(failure));
    reloadQuietly();
    throw StateError(kEnqueueFailed);
  }
  notify();
  schedulePersist();
}

Future<void> MemorySaleQueue::commitUnderLock(const SaleRow& accepted) {
  const SaleRow sale = accepted;
  preferences_.reload();
  const SaleKey key = SaleKey::of(*sale);
  SaleRow durable;
  if (preferences_.getString(pref_keys::kSaleQueue) == history_.knownText) {
    if (const SaleRow* known = history_.knownRows.find(key)) durable = *known;
  }
  if (!durable) durable = storedJournal(journalKey(*sale), key);
  if (!durable) durable = storedJournal(legacyJournalKey(*sale), key);
  if (durable) {
    sales_.set(key, durable);
    co_return;
  }
  auto written = co_await deletionGuardedSetString(fence_, preferences_, journalKey(*sale), sale->toJson().dump());
  if (!written) throw StateError("พื้นที่เก็บข้อมูลไม่พร้อม");
  journalPending_.set(key, sale);
  put(sale, {.allowInsert = true, .accepted = sale});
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
  if (!unsaved_.empty() || !removals_.empty()) dirty_ = true;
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
  const Future<void> persist = history_.run([this, snapshot] { return persistUnderLock(snapshot); });
  auto failure = co_await settle(persist);
  if (failure) {
    logger_.debug("sale history persist failed: " + errorText(failure));
    reloadQuietly();
    std::rethrow_exception(failure);
  }
}

namespace {

// The stored array split into its decodable rows, in order, and the rest.
struct StoredHistory {
  KeyedRows<SaleRow> rows;
  KeyedRows<nlohmann::ordered_json> output;
  std::vector<nlohmann::ordered_json> kept;
};

StoredHistory readStoredHistory(const std::optional<std::string>& text) {
  StoredHistory stored;
  if (!text || text->empty()) return stored;
  auto list = nlohmann::ordered_json::parse(*text);
  if (!list.is_array()) throw StateError("stored sale history is not a list");
  for (auto& element : list) {
    if (SaleRow sale = decodeSale(element)) {
      const SaleKey key = SaleKey::of(*sale);
      stored.rows.set(key, sale);
      stored.output.set(key, std::move(element));
    } else {
      stored.kept.push_back(std::move(element));
    }
  }
  return stored;
}

// The row to store for a local value L, given the stored row S and the value
// B before the local change. The device flags only ever turn true in storage;
// a change of the flags alone keeps content another writer stored.
SaleRow mergedRow(const SaleRow& local, const SaleRow* stored, const SaleRow* base) {
  if (!stored) return local;
  const Sale& s = **stored;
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

// Every element to write: the rows in stored order, then the kept ones.
std::vector<const nlohmann::ordered_json*> elementsOf(const StoredHistory& stored) {
  std::vector<const nlohmann::ordered_json*> elements;
  elements.reserve(stored.output.size() + stored.kept.size());
  for (const auto& entry : stored.output) elements.push_back(&entry.second);
  for (const auto& element : stored.kept) elements.push_back(&element);
  return elements;
}

}  // namespace

Future<void> MemorySaleQueue::persistUnderLock(const std::shared_ptr<PersistSnapshot>& taken) {
  const std::shared_ptr<PersistSnapshot> snapshot = taken;
  PersistSnapshot& snap = *snapshot;
  preferences_.reload();
  StoredHistory stored = readStoredHistory(preferences_.getString(pref_keys::kSaleQueue));

  for (const auto& [key, removed] : snap.removals) {
    const SaleRow* current = stored.rows.find(key);
    if (current && !sameReceipt(**current, *removed)) continue;  // changed since: keep it
    stored.rows.erase(key);
    stored.output.erase(key);
    snap.removed.set(key, removed);
  }

  for (const auto& [key, local] : snap.unsaved) {
    const SaleRow* current = stored.rows.find(key);
    // A row another writer removed from storage is not brought back.
    if (!current && !snap.inserts.contains(key)) continue;
    SaleRow result = mergedRow(local, current, snap.base.find(key));
    stored.rows.set(key, result);
    stored.output.set(key, result->toJson());
    snap.written.set(key, result);
  }

  const auto elements = elementsOf(stored);
  std::string text = "[";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) text += ',';
    text += elements[i]->dump();
    // A long history must not freeze the till.
    if ((i + 1) % kRowsPerYield == 0) co_await delayFor(scheduler_, std::chrono::milliseconds(0));
  }
  text += "]";
  auto saved = co_await deletionGuardedSetString(fence_, preferences_, std::string(pref_keys::kSaleQueue), text);
  if (!saved) throw StateError("บันทึกประวัติขายในเครื่องไม่สำเร็จ");
  history_.knownText = std::move(text);
  history_.knownRows = stored.rows;

  for (const auto& [key, local] : snap.unsaved) {
    const SaleRow* live = unsaved_.find(key);
    if (!live || *live != local) continue;  // changed again while this persist ran
    unsaved_.erase(key);
    base_.erase(key);
    inserts_.erase(key);
    const SaleRow* result = snap.written.find(key);
    const SaleRow* inMemory = sales_.find(key);
    if (result && inMemory && *inMemory == local) sales_.set(key, *result);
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
