// The views of the sale history that screens, uploads and stock read; the
// edits of stored bills, the marks of uploads and stock, and the merges of
// bills read back from the cloud. Every change goes through put or remove.
#include <algorithm>
#include <unordered_map>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/off_loop.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

namespace {

// Rows point to const sales, so a change replaces the row instead of editing it. Lists already
// handed out keep the values they were taken with.
SaleRow rowOf(Sale sale) { return std::make_shared<const Sale>(std::move(sale)); }

// Turns the lines into one JSON text, so two bills can be compared on everything CartLine::toJson
// writes without naming the fields here.
std::string linesText(const Sale& sale) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const CartLine& line : sale.lines) lines.push_back(line.toJson());
  return lines.dump();
}

// The lines are compared as text, so their order counts: lines A, B against B, A are a difference
// even when every total is equal. Payments are compared too, so changing only how the bill was
// paid also makes this false.
bool sameMoney(const Sale& a, const Sale& b) {
  return linesText(a) == linesText(b) && a.subtotal == b.subtotal && a.discount == b.discount && a.total == b.total &&
         a.vatAmount == b.vatAmount && a.change == b.change && a.payments == b.payments;
}

// Either trace is enough: a bill with returnInfo but no refund document ids counts as having
// return records.
bool hasReturnRecords(const Sale& sale) { return !sale.refundDocumentIds.empty() || sale.returnInfo != nullptr; }

// One matching line makes the whole bill a service bill. The prefix has to open the product id:
// svc_12 matches, x_svc_12 does not.
bool isServiceBill(const Sale& sale) {
  for (const CartLine& line : sale.lines) {
    if (line.productId.starts_with("svc_")) return true;
  }
  return false;
}

bool sameMember(const Sale& a, const Sale& b) {
  return a.memberId == b.memberId && a.memberPhone == b.memberPhone && a.memberName == b.memberName;
}

// One split with edc set is enough, so a bill paid partly in cash and partly through the terminal
// is refused by refuseVoid as well.
bool paidThroughCardTerminal(const Sale& sale) {
  for (const PaymentSplit& payment : sale.payments) {
    if (payment.edc) return true;
  }
  return false;
}

// Absent, empty and blank text all become the empty string, so the merge can treat them alike as
// no buyer.
std::string trimmed(const std::optional<std::string>& text) { return text ? trimWhitespace(*text) : std::string(); }

// Throws for an edit the stored bill does not take.
void refuseEdit(const Sale& stored, const Sale& sale) {
  // Once return records exist, the amounts, the return details and the status are frozen together.
  // An edit that leaves all of these equal, such as a new buyer name, still passes this test.
  if (hasReturnRecords(stored) &&
      !(sameMoney(stored, sale) && stored.returnInfo == sale.returnInfo &&
        stored.returnedQuantities == sale.returnedQuantities && stored.refundDocumentIds == sale.refundDocumentIds &&
        stored.status == sale.status)) {
    throw StateError("บิลที่มีการคืนสินค้าและใบลดหนี้แก้ยอดหรือยกเลิกไม่ได้");
  }
  // All three conditions are needed: a service bill that can no longer be edited still takes
  // changes outside its lines, amounts and payments.
  if (!stored.canEditBill() && isServiceBill(stored) && !sameMoney(stored, sale)) {
    throw StateError("บิลบริการแก้ไขไม่ได้ กรุณายกเลิกบิลแล้วทำรายการใหม่");
  }
}

// Throws for a bill the void refuses.
void refuseVoid(const Sale& stored) {
  // Return records are tested first, so a bill with both obstacles reports the return and not the
  // card payment.
  if (hasReturnRecords(stored)) throw StateError("ใช้ประวัติการคืนสินค้า บิลนี้ยกเลิกซ้ำไม่ได้");
  if (paidThroughCardTerminal(stored)) throw StateError("บิล EDC ต้องยืนยัน void/คืนเงินจริงจากผู้ให้บริการก่อน");
}

}  // namespace

// The key is built from store and sale id together, so the same sale id in two shops names two
// different bills.
std::optional<SaleKey> MemorySaleQueue::resolveKey(std::string_view saleId, std::string_view storeId) const {
  // Sales kept under an unscoped key are never reached by id.
  if (normalizePhone(storeId).empty()) return std::nullopt;
  SaleKey key = SaleKey::of(storeId, saleId);
  if (!sales_.contains(key)) return std::nullopt;
  return key;
}

// The day is read from the clock at each call, so a demo sale can expire between two reads without
// any change to sales_.
bool MemorySaleQueue::expiredDemoSale(const Sale& sale) const {
  return DemoShop::isDemo(sale.storeId) && !DemoShop::isCurrentDay(sale.storeId, clock_.now());
}

std::vector<SaleRow> MemorySaleQueue::receipts() const {
  std::vector<SaleRow> visible;
  for (const auto& [key, sale] : sales_) {
    if (!hidden(*sale)) visible.push_back(sale);
  }
  return visible;
}

Future<std::shared_ptr<std::vector<SaleRow>>> MemorySaleQueue::receiptsInSlices() {
  // A copy let go (changed meanwhile, or by its taker) is freed off the loop.
  std::shared_ptr<std::vector<SaleRow>> visible = freedOffLoop(scheduler_, std::vector<SaleRow>{});
  // Room for every sale is reserved at once, so the slices never pause to regrow the list; hidden
  // sales merely leave some of it unused.
  visible->reserve(sales_.size());
  const uint64_t version = sales_.version();
  auto next = sales_.begin();
  while (next != sales_.end()) {
    // Each slice looks at no more than kReceiptsPerTurn sales, hidden ones included, which bounds
    // the work of a turn. If the limit were 100, then 250 sales would take three turns of 100, 100
    // and 50.
    for (size_t taken = 0; taken < kReceiptsPerTurn && next != sales_.end(); ++taken, ++next) {
      if (!hidden(*next->second)) visible->push_back(next->second);
    }
    co_await nextLoopTurn(scheduler_);
    // Tested after the last slice too, so a list that is returned comes from one unchanged version
    // of sales_. The test has to come before the iterator is used again.
    if (sales_.version() != version) co_return nullptr;  // the place held may be gone
  }
  co_return visible;
}

std::vector<SaleRow> MemorySaleQueue::all() const {
  std::vector<SaleRow> sorted = receipts();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SaleRow& a, const SaleRow& b) { return a->createdAt.isAfter(b->createdAt); });
  return sorted;
}

std::vector<SaleRow> MemorySaleQueue::forStore(std::string_view storeId) const {
  const std::string code = normalizePhone(storeId);
  if (code.empty()) return {};
  std::vector<SaleRow> shop;
  // Filtering the sorted list keeps the shop's bills newest first. Both ids are normalized, so
  // different spellings of one phone number still match.
  for (const SaleRow& sale : all()) {
    if (normalizePhone(sale->storeId) == code) shop.push_back(sale);
  }
  return shop;
}

SaleRow MemorySaleQueue::get(std::string_view saleId, std::string_view storeId) const {
  const std::optional<SaleKey> key = resolveKey(saleId, storeId);
  if (!key) return nullptr;
  const SaleRow sale = *sales_.find(*key);
  return hidden(*sale) ? nullptr : sale;
}

Future<std::vector<SaleRow>> MemorySaleQueue::pending() const {
  std::vector<SaleRow> unsent;
  for (const auto& [key, sale] : sales_) {
    // Demo sales and sales without a usable store id are left out here, so neither is offered for
    // upload however long it stays unsynced.
    if (!sale->cloudSynced && !hidden(*sale) && !DemoShop::isDemo(sale->storeId) &&
        !normalizePhone(sale->storeId).empty()) {
      unsent.push_back(sale);
    }
  }
  return Future<std::vector<SaleRow>>::value(std::move(unsent));
}

int MemorySaleQueue::pendingCount() const {
  int count = 0;
  for (const auto& [key, sale] : sales_) {
    // Counts without building a list, and without the hidden() test that pending() makes.
    if (!sale->cloudSynced && !DemoShop::isDemo(sale->storeId) && !normalizePhone(sale->storeId).empty()) ++count;
  }
  return count;
}

std::vector<SaleRow> MemorySaleQueue::needingStockApplied() const {
  std::vector<SaleRow> waiting;
  for (const auto& [key, sale] : sales_) {
    // Voided bills are left out, so a bill voided before its stock was taken does not have it
    // taken later.
    if (!sale->stockApplied && sale->status != SaleStatus::voided && sale->soldBy != "demo" &&
        !expiredDemoSale(*sale) && !normalizePhone(sale->storeId).empty()) {
      waiting.push_back(sale);
    }
  }
  return waiting;
}

// Edits a bill already held; an unknown one is ignored without an error. With a stock move, the
// call waits for commitChange to store bill and stock together. Without one, the row changes in
// memory at once, and the write is left to the debounce unless the member changed.
Future<void> MemorySaleQueue::update(Sale sale, StockMove stock) {
  const SaleKey key = SaleKey::of(sale);
  const SaleRow* found = sales_.find(key);
  if (!found) co_return;
  refuseEdit(**found, sale);
  if (stock) {
    const StockMove move = std::move(stock);
    // The wait lets other work run, so the bill may be edited or removed meanwhile. The pointer
    // found earlier must not be used after it: the row is looked up again and the refusals are
    // tested against what is stored now.
    const Future<void> settled = settlePendingRow(key);
    co_await settled;
    const SaleRow* now = sales_.find(key);
    if (!now) co_return;
    const SaleRow before = *now;
    refuseEdit(*before, sale);
    const bool memberEdited = !sameMember(*before, sale);
    // The flags are the queue's: the stock moves by what its copy had applied.
    const SaleRow edited = rowOf(sale.copyWith({.cloudSynced = memberEdited ? false : sale.cloudSynced,
                                                .stockApplied = before->stockApplied || sale.stockApplied,
                                                .receiptPrinted = before->receiptPrinted || sale.receiptPrinted}));
    if (memberEdited) memberEdits_.insert(key);
    const Future<SaleRow> committed = commitChange(key, before, edited, move);
    co_await committed;
    co_return;
  }
  const Sale& stored = **found;
  // Decided before put, because the reference to the stored bill should not be relied on once its
  // row is replaced.
  const bool memberChanged = !sameMember(stored, sale);
  // Apart from a member change, the flags are stored as the caller gave them. Callers should
  // therefore start from the queue's current copy, as the print stage does, and clear cloudSynced
  // themselves when the edit has to be uploaded.
  put(rowOf(memberChanged ? sale.copyWith({.cloudSynced = false}) : sale), {});
  notify();
  if (!memberChanged) {
    schedulePersist();
    co_return;
  }
  // A member change must reach storage and the cloud; until the cloud shows
  // the new member, copies with the old one are ignored.
  memberEdits_.insert(key);
  co_await flushPersist();
}

// Returns null for an unknown bill and otherwise the bill as it stands, so the caller must look at
// the status: a blank reason returns it unchanged. The refusals throw.
Future<SaleRow> MemorySaleQueue::voidSale(std::string saleId, std::string storeId, std::string reason,
                                          StockMove stock) {
  const std::optional<SaleKey> resolved = resolveKey(saleId, storeId);
  if (!resolved) co_return nullptr;
  const SaleKey key = *resolved;
  const StockMove move = std::move(stock);
  const std::string why = trimWhitespace(reason);
  SaleRow stored = *sales_.find(key);
  // Tested before refuseVoid, so repeating a void returns the voided bill instead of an error and
  // moves no stock a second time.
  if (stored->status == SaleStatus::voided) co_return stored;
  refuseVoid(*stored);
  if (why.empty()) co_return stored;
  // A bill with no pending write is voided from the row just read. Otherwise the flush may let
  // other changes in, so its presence, status and refusals are all tested once more.
  if (unsaved_.contains(key)) {
    const Future<void> settled = settlePendingRow(key);
    co_await settled;
    const SaleRow* now = sales_.find(key);
    if (!now) co_return nullptr;
    stored = *now;
    if (stored->status == SaleStatus::voided) co_return stored;
    refuseVoid(*stored);
  }
  // Clearing cloudSynced puts the bill back among those pending() offers, which is how the void
  // reaches the cloud.
  const SaleRow voided = rowOf(stored->copyWith({.status = SaleStatus::voided,
                                                 .cancelReason = why,
                                                 .cancelledAt = clock_.now().toLocal(),
                                                 .cloudSynced = false}));
  // The cashier hands the money back once this answers, so the void must
  // already be on disk, with the stock it put back; a failed write leaves
  // the bill active everywhere and its stock off.
  const Future<SaleRow> committed = commitChange(key, stored, voided, move);
  co_return co_await committed;
}

// Completes at once when the key has no pending write. Otherwise it runs the ordinary flush, which
// is not limited to this key. Callers must read the row again afterwards.
Future<void> MemorySaleQueue::settlePendingRow(const SaleKey& key) {
  if (!unsaved_.contains(key)) return Future<void>::done();
  return flushPersist();
}

// The caller passes the very copy it uploaded, and the mark is set only if the stored bill still
// matches it by sameUpload.
void MemorySaleQueue::markSynced(std::string_view saleId, std::string_view storeId, const Sale& uploaded) {
  const std::optional<SaleKey> key = resolveKey(saleId, storeId);
  if (!key) return;
  const SaleRow stored = *sales_.find(*key);
  // A bill edited after its upload started stays unsynced.
  if (!sameUpload(*stored, uploaded)) return;
  put(rowOf(stored->copyWith({.cloudSynced = true})), {});
  notify();
  schedulePersist();
}

void MemorySaleQueue::markSyncedMany(const std::vector<std::string>& ids, std::string_view storeId,
                                     const std::vector<Sale>& uploaded) {
  if (normalizePhone(storeId).empty()) return;
  std::unordered_map<SaleKey, const Sale*, SaleKeyHash> uploadedByKey;
  // The map holds pointers into the caller's list, which outlives this call. If a bill appears
  // twice in the list, the later copy is the one compared.
  for (const Sale& sale : uploaded) uploadedByKey[SaleKey::of(sale)] = &sale;
  bool changed = false;
  for (const std::string& id : ids) {
    const SaleKey key = SaleKey::of(storeId, id);
    const SaleRow* stored = sales_.find(key);
    // Unknown and already synced bills are passed over, so an id listed twice is marked once.
    if (!stored || (*stored)->cloudSynced) continue;
    const auto copy = uploadedByKey.find(key);
    if (copy == uploadedByKey.end() || !sameUpload(**stored, *copy->second)) continue;
    put(rowOf((*stored)->copyWith({.cloudSynced = true})), {});
    changed = true;
  }
  // Listeners are told and a write is scheduled once for the whole batch, and not at all when no
  // mark changed.
  if (!changed) return;
  notify();
  schedulePersist();
}

// Sets the mark in memory, then waits for it to be stored together with the texts alongside. An
// unknown bill ends the call quietly, while a failed commit reaches the caller as an exception.
Future<void> MemorySaleQueue::markStockApplied(std::string_view saleId, std::string_view storeId,
                                               StockMarkTexts alongside) {
  const std::optional<SaleKey> key = resolveKey(saleId, storeId);
  if (!key) co_return;
  const SaleRow marked = rowOf((*sales_.find(*key))->copyWith({.stockApplied = true}));
  // Marked in memory before the commit, so nothing applies the sale twice
  // meanwhile; kept out of the pending rows, so no debounced write can store
  // the mark without its levels.
  sales_.set(*key, marked);
  notify();
  const StockMarkTexts texts = std::move(alongside);
  const SaleKey markedKey = *key;
  std::exception_ptr failure;
  try {
    co_await commitStockMarkOnce(marked, texts);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  logger_.debug("sale stock mark commit failed: " + errorText(failure));
  reloadQuietly();
  // The texts are kept under the bill's key before the write is scheduled, so the mark and its
  // levels are still known together after the failed commit. The caller gets the error all the
  // same.
  unconfirmedStockMarks_[markedKey] = texts;
  schedulePersist();
  std::rethrow_exception(failure);
}

Future<void> MemorySaleQueue::commitStockMarkOnce(const SaleRow& given, const StockMarkTexts& alongside) {
  const SaleRow marked = given;
  // The texts are read as the commit starts: a later sale may have moved them.
  std::vector<std::pair<std::string, std::string>> rows;
  // Without a callback the rows stay empty and the mark is committed alone.
  if (alongside) rows = alongside();
  co_await history_.run([this, marked, rows] { return commitStockMark(marked, rows); });
}

void MemorySaleQueue::discardExpiredDemo(std::string_view storeId) {
  if (!DemoShop::isDemo(storeId)) return;
  std::vector<SaleKey> expired;
  for (const auto& [key, sale] : sales_) {
    // Sales under the given demo id stay, and so do those of another demo id from the same day.
    // Sales of ordinary shops are never touched.
    if (DemoShop::isDemo(sale->storeId) && sale->storeId != storeId && !DemoShop::sameDay(sale->storeId, storeId)) {
      expired.push_back(key);
    }
  }
  if (expired.empty()) return;
  // Removal waits until the scan is over, because erasing from sales_ inside the loop would
  // disturb the iteration.
  for (const SaleKey& key : expired) remove(key);
  notify();
  schedulePersist();
}

// Returns how many bills were added or changed. Bills of another shop are dropped before the
// merge, and an error from the pull passes through to the caller.
Future<int> MemorySaleQueue::pullFromCloud(SaleCloudSync& cloud, std::string storeId) {
  const std::vector<Sale> remote = co_await cloud.pull(storeId);
  const std::string code = normalizePhone(storeId);
  if (remote.empty() || code.empty()) co_return 0;
  std::vector<Sale> ours;
  for (const Sale& sale : remote) {
    if (normalizePhone(sale.storeId) == code) ours.push_back(sale);
  }
  co_return mergeRemoteSales(ours);
}

// Also ends the guard that update() sets: once the local bill is synced and the cloud copy shows
// the same member, the key is erased. Until then a member changed from A to B makes every copy
// still showing A stale.
bool MemorySaleQueue::staleMemberSnapshot(const Sale& local, const Sale& remote) {
  const SaleKey key = SaleKey::of(local);
  if (!memberEdits_.contains(key)) return false;
  const bool stale = !sameMember(local, remote);
  if (!stale && local.cloudSynced) memberEdits_.erase(key);
  return stale;
}

int MemorySaleQueue::mergeRemoteSales(const std::vector<Sale>& remote) {
  int changed = 0;
  for (const Sale& incoming : remote) {
    if (incoming.id.empty()) continue;
    // Looked up afresh for each bill, so a second copy of the same bill in the list is merged into
    // the one just inserted.
    const SaleRow* found = sales_.find(SaleKey::of(incoming));
    if (!found) {
      put(rowOf(incoming.copyWith({.cloudSynced = true})), {.allowInsert = true});
      ++changed;
      continue;
    }
    const SaleRow local = *found;
    // An unsynced local copy always wins.
    if (!local->cloudSynced || staleMemberSnapshot(*local, incoming)) continue;
    // The three reasons work one way only: a void is taken but never undone, refund ids are taken
    // only when the cloud has more of them, and a buyer only when none is recorded here. With two
    // refund ids in the cloud and one here, the cloud's are taken.
    const bool takeVoid = incoming.status == SaleStatus::voided && local->status != SaleStatus::voided;
    const bool takeRefunds = incoming.refundDocumentIds.size() > local->refundDocumentIds.size();
    const bool takeBuyer = trimmed(local->buyerName).empty() && !trimmed(incoming.buyerName).empty();
    if (!takeVoid && !takeRefunds && !takeBuyer) continue;
    Sale merged;
    if (takeVoid) {
      // The stock and the print happened on this device, whatever the cloud says.
      merged = incoming.copyWith(
          {.cloudSynced = true, .stockApplied = local->stockApplied, .receiptPrinted = local->receiptPrinted});
    } else {
      merged = local->copyWith({.cloudSynced = true});
      if (takeRefunds) {
        // Quantities and document ids are replaced together, so they always describe the same set
        // of returns.
        merged.returnedQuantities = incoming.returnedQuantities;
        merged.refundDocumentIds = incoming.refundDocumentIds;
      }
      if (takeBuyer) {
        // The three buyer fields move as one, so a name is not paired with another buyer's tax id
        // or address.
        merged.buyerName = incoming.buyerName;
        merged.buyerTaxId = incoming.buyerTaxId;
        merged.buyerAddress = incoming.buyerAddress;
      }
    }
    put(rowOf(std::move(merged)), {});
    ++changed;
  }
  if (changed > 0) {
    notify();
    schedulePersist();
  }
  return changed;
}

// Stores a receipt read from the cloud history, replacing the local copy unless that one is
// unsynced, has a newer member, or is voided while the cloud copy is not.
void MemorySaleQueue::cacheHistoryReceipt(const Sale& remote) {
  if (remote.id.empty()) return;
  const SaleRow* found = sales_.find(SaleKey::of(remote));
  const SaleRow local = found ? *found : nullptr;
  if (local && (!local->cloudSynced || staleMemberSnapshot(*local, remote) ||
                (local->status == SaleStatus::voided && remote.status != SaleStatus::voided))) {
    return;
  }
  // A bill not held here is stored with its stock marked as applied, so needingStockApplied() does
  // not pick it up and take an old sale off the stock again.
  put(rowOf(remote.copyWith({.cloudSynced = true,
                             .stockApplied = local ? local->stockApplied : true,
                             .receiptPrinted = local ? local->receiptPrinted : remote.receiptPrinted})),
      {.allowInsert = true});
  notify();
  schedulePersist();
}

Future<void> MemorySaleQueue::cacheReturnCommit(Sale source, Sale creditNote) {
  const SaleKey sourceKey = SaleKey::of(source);
  const SaleKey noteKey = SaleKey::of(creditNote);
  // Everything is checked before the first put, so a mismatched pair throws with neither bill
  // stored. Both must belong to one shop and be two different bills.
  if (source.id.empty() || creditNote.id.empty() || sourceKey.scope != noteKey.scope || sourceKey == noteKey) {
    throw StateError("ข้อมูลบิลคืนสินค้าไม่ตรงกับร้านหรือบิลเดิม");
  }
  const SaleRow* local = sales_.find(sourceKey);
  // The local mark is read before put replaces the row. A source bill not held here counts as
  // already applied, as in cacheHistoryReceipt.
  const bool stockApplied = local ? (*local)->stockApplied : true;
  put(rowOf(source.copyWith({.cloudSynced = true, .stockApplied = stockApplied})), {.allowInsert = true});
  put(rowOf(std::move(creditNote)), {.allowInsert = true});
  notify();
  // The flush is awaited, so the call completes only after it has run, with both bills already in
  // memory.
  co_await flushPersist();
}

}  // namespace tamberlo
