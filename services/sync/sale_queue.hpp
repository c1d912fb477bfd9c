#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/subscription.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/sync/keyed_rows.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "services/sync/sale_key.hpp"
#include "services/sync/sale_row_store.hpp"

namespace tamberlo {

class SaleCloudSync;

// The device's record of every sale: the sales history and the upload queue.
// A completed sale is acknowledged only once it is durable.
class SaleQueue {
 public:
  virtual ~SaleQueue() = default;

  // Loads the sales of every shop; the first call starts it, every call
  // answers the same completion. The shop code filters nothing.
  virtual Future<void> hydrate(std::string storeId) = 0;
  virtual bool isHydrated() const = 0;

  // What the cashier is told when a sale could not be stored.
  static constexpr std::string_view kNotStoredMessage = "บันทึกบิลในเครื่องไม่สำเร็จ กรุณาตรวจพื้นที่ว่างแล้วลองอีกครั้ง";

  // Stores a newly completed sale durably. Fails with StateError carrying the
  // Thai message to show; the till aborts the sale then.
  virtual Future<void> enqueue(Sale sale) = 0;

  // Writes every pending change now; fails when the last write failed.
  virtual Future<void> flushPersist() = 0;

  // Called after every change.
  virtual Subscription listen(std::function<void()> listener) = 0;
};

// The sale queue kept in memory and made durable in the preferences store:
// one row per sale, each changed row merged with what other writers stored
// and written 350 ms after the last change. A new sale's row is written
// before the sale is acknowledged. Journal entries of earlier versions are
// taken in at hydration, and a history still stored as one array is moved
// into rows then.
class MemorySaleQueue : public SaleQueue {
 public:
  static constexpr std::chrono::milliseconds kPersistDebounce{350};
  // Rows receiptsInSlices copies in one loop turn: each is a step through
  // the map and a shared count raised, a few milliseconds for 2000 rows on
  // a busy machine.
  static constexpr size_t kReceiptsPerTurn = 2000;

  MemorySaleQueue(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler, Clock& clock,
                  Logger& logger, SaleHistoryLock& history);
  ~MemorySaleQueue() override;

  Future<void> hydrate(std::string storeId) override;
  bool isHydrated() const override { return hydrated_; }
  Future<void> enqueue(Sale sale) override;
  Future<void> flushPersist() override;
  Subscription listen(std::function<void()> listener) override;

  // Every row in memory, of every shop, in the queue's order (unfiltered).
  const KeyedRows<SaleRow>& rows() const { return sales_; }
  // The history as stored, row by row.
  const SaleRowStore& storedRows() const { return stored_; }

  // The preference key suffix of a sale's journal entry.
  static std::string journalSuffix(const SaleKey& key);
  static std::string journalKey(const Sale& sale);
  static std::string legacyJournalKey(const Sale& sale);
  static bool isJournal(std::string_view key);
  // Same key and same content, the three device flags aside.
  static bool sameUpload(const Sale& a, const Sale& b);
  // Same key and same content, flags included.
  static bool sameReceipt(const Sale& a, const Sale& b);

  // Reads. Sales of shops known to be fenced for deletion are hidden; the
  // demo shop's sales never wait for an upload.
  // Every visible sale in the queue's order.
  std::vector<SaleRow> receipts() const;
  // The same rows copied a slice per loop turn, for a long history; null
  // when a row changed before the copy was done.
  Future<std::shared_ptr<std::vector<SaleRow>>> receiptsInSlices();
  // The visible sales, newest first.
  std::vector<SaleRow> all() const;
  // One shop's visible sales, newest first; none for an empty shop code.
  std::vector<SaleRow> forStore(std::string_view storeId) const;
  // Null when absent or fenced.
  SaleRow get(std::string_view saleId, std::string_view storeId) const;
  Future<std::vector<SaleRow>> pending() const;
  // Unsynced sales of real shops, fenced shops included.
  int pendingCount() const;
  std::vector<SaleRow> needingStockApplied() const;
  // The key a sale id of a shop is held under; none when absent or the shop
  // code is blank.
  std::optional<SaleKey> resolveKey(std::string_view saleId, std::string_view storeId) const;
  // Receipts whose member was changed here and not yet confirmed by the
  // cloud.
  const SaleKeySet& unconfirmedMemberEdits() const { return memberEdits_; }

  // The stock a change of a bill moves, moved in memory as the change is
  // made: the texts that store the moved levels, read at once, and how to
  // move them back when the change is not stored, answering the texts of
  // the levels moved back.
  struct StockMoved {
    std::vector<std::pair<std::string, std::string>> texts;
    std::function<std::vector<std::pair<std::string, std::string>>()> undo;
  };
  // Moves the stock of a change of a bill, given the bill as the queue holds
  // it and as changed; called once, only when the change is made.
  using StockMove = std::function<StockMoved(const Sale& before, const Sale& after)>;
  // The stock a new sale takes off, moved in memory as it is enqueued (the
  // sale as completed); throws when the stock cannot be taken, and the sale
  // is then stored without it, for the post-payment stock stage to take.
  using StockTake = std::function<StockMoved(const Sale& sale)>;
  // As enqueue, the sale's stock taken off by `take` and its row stored
  // marked applied with the moved levels, in the sale's own commit: one
  // commit writes both, and after a kill the sale is stored with its stock
  // or not at all. A sale found stored already, or not stored, moves its
  // stock back. Another store's texts, `alongside`, go in the same commit
  // when the sale is new, through the same fence.
  using CommitTexts = std::vector<std::pair<std::string, std::string>>;
  Future<void> enqueue(Sale sale, StockTake take, CommitTexts alongside = {});

  // Changes. Each notifies the listeners and is persisted.
  // Replaces a stored bill by an edited copy; a bill with a return or a
  // service bill keeps its money fields (StateError otherwise). A changed
  // member is uploaded again and written at once. With `stock`, the copy
  // keeps the queue's stock and print flags, and its row is stored with
  // the levels `stock` moved in one commit (see voidSale); the answer
  // comes once both are durable.
  Future<void> update(Sale sale, StockMove stock = {});
  // The voided copy, the bill unchanged when there is nothing to do, or null
  // when absent; answers once the voided row is durable, and fails with the
  // write's message, the bill left active, when it is not. The stock the
  // void puts back is `stock`'s to move: its texts go in the commit of the
  // voided row, so a kill leaves both or neither, and nothing else ever
  // stores the row without them; a refused commit moves the stock back.
  Future<SaleRow> voidSale(std::string saleId, std::string storeId, std::string reason, StockMove stock = {});
  // Marks a stored bill synced only while it still has the uploaded content.
  void markSynced(std::string_view saleId, std::string_view storeId, const Sale& uploaded);
  void markSyncedMany(const std::vector<std::string>& ids, std::string_view storeId, const std::vector<Sale>& uploaded);
  // The texts stored with a stock mark (the levels its stock moved), read
  // when the mark is committed.
  using StockMarkTexts = std::function<std::vector<std::pair<std::string, std::string>>()>;
  // Marks the bill at once and commits its stored row, marked, with the
  // texts given alongside in one commit, so a kill leaves both or neither.
  // Fails when storage refuses the commit; the mark then stays in memory
  // only, no write stores it alone, and each later persist commits it again
  // with the texts as they are then.
  Future<void> markStockApplied(std::string_view saleId, std::string_view storeId, StockMarkTexts alongside = {});
  // Drops other days' demo sales when the shop is the demo shop.
  void discardExpiredDemo(std::string_view storeId);
  // Merges the shop's newest receipts from the cloud; answers the rows changed.
  Future<int> pullFromCloud(SaleCloudSync& cloud, std::string storeId);
  // Unsynced local copies win; a remote void replaces a synced copy but keeps
  // this device's stock and print flags. Answers the rows changed.
  int mergeRemoteSales(const std::vector<Sale>& remote);
  // A bill opened from the cloud history.
  void cacheHistoryReceipt(const Sale& remote);
  // Both bills of a committed return; completes once the write was tried.
  Future<void> cacheReturnCommit(Sale source, Sale creditNote);

 protected:
  // Row operations for the reads, edits and merges built on this queue:
  // every change of a row goes through put or remove and is then persisted.
  struct PutOptions {
    bool allowInsert = false;
    SaleRow accepted;
  };
  void put(const SaleRow& sale, const PutOptions& options);
  void remove(const SaleKey& key);
  void schedulePersist();
  void notify();

 private:
  struct PersistSnapshot;

  bool hidden(const Sale& sale) const { return fence_.isKnownFenced(sale.storeId); }
  bool expiredDemoSale(const Sale& sale) const;
  // While a member change waits for the cloud, copies with the old member
  // are stale; a synced copy with the new member confirms the change.
  bool staleMemberSnapshot(const Sale& local, const Sale& remote);

  Future<void> doHydrate();
  Future<void> migrateUnderLock(const std::shared_ptr<std::vector<SaleRow>>& unmigrated);
  using ScannedPart = std::shared_ptr<std::vector<SaleRowStore::Decoded>>;
  Future<void> loadRows();
  Future<ScannedPart> scanInBackground(Preferences::TextScan scan);
  Future<void> loadRowPages();
  void replayJournals();
  Future<void> purgeDemoSeedSales();
  // Coroutines take their arguments by reference and copy them first: g++ 12
  // destroys a by-value argument of a coroutine twice.
  Future<void> enqueueDurably(const SaleRow& accepted, const StockTake& take, const CommitTexts& alongside);
  // Stores the new row, marked applied with `stock` alongside when given,
  // and the other texts; `stockStored` tells whether the stock went with it.
  Future<void> commitUnderLock(const SaleRow& accepted, const std::optional<CommitTexts>& stock,
                               const CommitTexts& alongside, const std::shared_ptr<bool>& stockStored);
  // Moves back stock whose commit storage refused, storing the levels so.
  Future<void> moveStockBack(const StockMoved& moved);
  Future<void> commitStockMark(const SaleRow& marked, const std::vector<std::pair<std::string, std::string>>& rows);
  Future<void> commitStockMarkOnce(const SaleRow& marked, const StockMarkTexts& alongside);
  // Writes the bill's pending row, if any, so that no later write of it can
  // cover a change stored with its stock.
  Future<void> settlePendingRow(const SaleKey& key);
  // The change in memory at once and its row, with the texts of the stock
  // it moves, in one commit; undone when the commit fails. Answers the row
  // the queue then holds.
  Future<SaleRow> commitChange(const SaleKey& key, const SaleRow& before, const SaleRow& after, const StockMove& stock);
  Future<void> commitChangedRow(const SaleRow& before, const SaleRow& after,
                                const std::vector<std::pair<std::string, std::string>>& alongside,
                                const std::shared_ptr<SaleRow>& written);
  Future<void> commitTexts(const std::vector<std::pair<std::string, std::string>>& texts);
  Future<void> retryStockMarks();
  SaleRow storedJournal(const std::string& prefKey, const SaleKey& key) const;
  Future<void> persistNow();
  Future<void> persistUnderLock(const std::shared_ptr<PersistSnapshot>& taken);
  Future<void> removeStoredRows(PersistSnapshot& snapshot);
  Future<void> mergeStoredRows(PersistSnapshot& snapshot);
  Future<void> writeRows(const std::vector<SaleRow>& rows);
  void clearSettled(const PersistSnapshot& snapshot);
  void clearJournals(const SaleKey& key, const Sale& sale, bool written, const PersistSnapshot& snapshot);
  void reloadQuietly();

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
  Clock& clock_;
  Logger& logger_;
  SaleHistoryLock& history_;
  SaleRowStore stored_;

  KeyedRows<SaleRow> sales_;
  KeyedRows<SaleRow> unsaved_;
  KeyedRows<SaleRow> base_;  // null: the key had no value before
  SaleKeySet inserts_;
  KeyedRows<SaleRow> removals_;
  KeyedRows<SaleRow> journalPending_;
  SaleKeySet memberEdits_;
  // Marks whose commit storage refused, with their texts.
  std::unordered_map<SaleKey, StockMarkTexts, SaleKeyHash> unconfirmedStockMarks_;
  std::unordered_map<SaleKey, Future<void>, SaleKeyHash> enqueuesInFlight_;

  std::optional<Future<void>> hydration_;
  bool hydrated_ = false;
  TimerHandle persistTimer_;
  std::optional<Future<void>> persistInFlight_;
  uint64_t persistSequence_ = 0;
  uint64_t inFlightSequence_ = 0;
  bool dirty_ = false;

  std::map<uint64_t, std::function<void()>> listeners_;
  uint64_t nextListener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
