#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/background.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

// What a list store is made of: its key, its per-shop cap (0: none), the
// time it sorts by (newest first), its cloud document, and the row field a
// pull compares (empty: the cloud copy always wins).
template <class Row>
struct ListStoreKind {
  std::string key;
  size_t capPerShop = 0;
  DateTime Row::*orderBy;
  ShopListDoc document;
  std::string mergeTimeField;
  // When set, the time a pull compares instead of mergeTimeField.
  std::function<std::optional<DateTime>(const ShopDocRow&)> mergeTimeOf;
  // Set for the kinds that write one shop at a time (rows keyed by shop and
  // id, storeIds normalised): the chain every store of the kind in the
  // process shares, so that their read-modify-writes never overlap.
  SerialChain* shopWrites = nullptr;
  // The kind's name in debug lines ("tax buyer"); empty: a failed load is
  // not told.
  std::string logName;
};

// Texts a list write stores in its own commit, made as the commit is
// queued, and what puts their source back when storage refuses it.
struct ListCommitAlongside {
  std::vector<std::pair<std::string, std::string>> texts;
  std::function<void()> undo;
};
using ListCommitTexts = std::function<ListCommitAlongside()>;

inline constexpr const char* kListStoreNoShop = "ไม่พบรหัสร้าน";
inline constexpr const char* kListStoreLocalFormat = "รูปแบบข้อมูลในเครื่องไม่ถูกต้อง";
inline constexpr const char* kListStoreLocalRefused = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

// The rows of every shop on the device, under one preferences key, each
// shop pushed as one list document after every write. No pending set: the
// next write or pull of a shop carries what a failed push left behind.
// Row needs id, storeId, fromJson(json, clock) and toJson().
template <class Row>
class ListStore {
 public:
  ListStore(ListStoreKind<Row> kind, Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
            const Clock& clock, Logger& logger)
      : kind_(std::move(kind)), preferences_(preferences), fence_(fence), sync_(sync), clock_(clock), logger_(logger) {}
  ListStore(const ListStore&) = delete;
  ListStore& operator=(const ListStore&) = delete;
  virtual ~ListStore() { *alive_ = false; }

  // Loads once; every call answers the same future.
  Future<void> hydrate() {
    if (!hydration_) hydration_ = load();
    return *hydration_;
  }

  // The shop's rows in the store's order.
  std::vector<Row> forStore(const std::string& storeId) const {
    std::vector<Row> out;
    const auto shop = normalizePhone(storeId);
    if (shop.empty()) return out;
    for (const auto& row : rows_) {
      if (belongsTo(row, shop)) out.push_back(row);
    }
    return out;
  }
  const std::vector<Row>& items() const { return rows_; }
  // The shop's row with this id; without a shop, the one row with it, none
  // when two shops hold the id.
  std::optional<Row> rowById(const std::string& id, const std::optional<std::string>& storeId) const {
    std::optional<Row> found;
    const std::string shop = storeId ? normalizePhone(*storeId) : std::string();
    for (const auto& row : rows_) {
      if (row.id != id) continue;
      if (storeId) {
        if (row.storeId == shop) return row;
        continue;
      }
      if (found) return std::nullopt;
      found = row;
    }
    return found;
  }

  // Called after every change of rows or of a kept pull result.
  Subscription listen(std::function<void()> listener) {
    return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
  }

 protected:
  static bool belongsTo(const Row& row, const std::string& shop) { return normalizePhone(row.storeId) == shop; }

  void notify() {
    changes_.update([](uint64_t n) { return n + 1; });
  }

  void sortRows() {
    auto by = kind_.orderBy;
    std::stable_sort(rows_.begin(), rows_.end(), [by](const Row& a, const Row& b) { return (b.*by).isBefore(a.*by); });
  }

  // Puts the row in its place and cuts its shop to the cap, dropping that
  // shop's oldest rows only. False when the row itself fell past the cap:
  // then nothing changed.
  bool insertRow(const Row& row) {
    auto before = rows_;
    rows_.insert(rows_.begin(), row);
    sortRows();
    if (kind_.capPerShop == 0) return true;
    const auto shop = normalizePhone(row.storeId);
    size_t kept = 0;
    bool rowKept = true;
    std::vector<Row> next;
    bool first = true;
    for (auto& candidate : rows_) {
      const bool isNew = first && candidate.id == row.id && candidate.storeId == row.storeId;
      if (belongsTo(candidate, shop) && ++kept > kind_.capPerShop) {
        if (isNew) rowKept = false;
        continue;
      }
      if (isNew) first = false;
      next.push_back(std::move(candidate));
    }
    if (!rowKept) {
      rows_ = std::move(before);
      return false;
    }
    rows_ = std::move(next);
    return true;
  }

  std::vector<Row>& rows() { return rows_; }

  // Replaces the row held under the same (shop, id), or adds it, with its
  // storeId normalised; rows stay in order.
  void putRow(Row row) {
    row.storeId = normalizePhone(row.storeId);
    std::erase_if(rows_, [&row](const Row& held) { return held.id == row.id && held.storeId == row.storeId; });
    rows_.push_back(std::move(row));
    sortRows();
  }

  // Keeps the shop's `cap` newest rows.
  void trimShop(const std::string& shop, size_t cap) {
    size_t kept = 0;
    std::erase_if(rows_, [&](const Row& row) { return belongsTo(row, shop) && ++kept > cap; });
  }

  // The per-shop merge write: the shop's rows as they are now replace that
  // shop's rows in the stored list, other shops' rows (as another window may
  // have written them) staying. Fails with StateError for an empty shop, a
  // stored value that is not a list, or a refused write.
  Future<void> persistShopLocal(std::string storeId) {
    const std::string shop = normalizePhone(storeId);
    if (shop.empty()) throw StateError(kListStoreNoShop);
    std::vector<ShopDocRow> snapshot = shopJson(shop);
    std::weak_ptr<bool> alive = alive_;
    co_await kind_.shopWrites->template run<void>([this, alive, shop, snapshot]() -> Future<void> {
      if (alive.expired() || !*alive.lock()) return Future<void>::done();
      return writeShop(shop, snapshot);
    });
  }

  // The store's own rules for a shop after a pull put its rows in place.
  virtual void applyShopRules(const std::string&) {}
  // The local write after a pull; a failure here fails the pull.
  virtual Future<void> persistPulled(std::string) { return persistLocal(); }

  // The whole list under the key, encoded and stored off the loop; the
  // writes queue in call order, so the newest list lands last. Every failure
  // is dropped, the rows stay in memory and go out with the next write.
  Future<void> persistLocal() {
    try {
      co_await persistLocalWith(nullptr);
    } catch (...) {
    }
  }

  // As persistLocal, with `alongside`'s texts in the same commit, so that a
  // kill leaves both or neither; fails with StateError when storage refuses
  // the commit, after alongside's undo.
  Future<void> persistLocalWith(ListCommitTexts alongside) {
    auto snapshot = std::make_shared<const std::vector<Row>>(rows_);
    std::weak_ptr<bool> alive = alive_;
    co_await localWrites_.template run<void>([this, alive, snapshot, alongside]() -> Future<void> {
      if (alive.expired() || !*alive.lock()) return Future<void>::done();
      return writeList(snapshot, alongside);
    });
  }

  Future<void> pushShop(const std::string& storeId) {
    const auto shop = normalizePhone(storeId);
    if (shop.empty()) return Future<void>::done();
    return sync_.pushListDoc(kind_.document, shopJson(shop), shop);
  }

  Future<void> persistAndPush(const std::string& storeId) { return persistAndPushShops({storeId}); }

  // The local write finishes on a worker: a store gone by then pushes
  // nothing.
  Future<void> persistAndPushShops(std::vector<std::string> shops) {
    std::weak_ptr<bool> alive = alive_;
    co_await persistLocal();
    for (const std::string& shop : shops) {
      if (alive.expired() || !*alive.lock()) co_return;
      co_await pushShop(shop);
    }
  }

  // The pull of one shop; `applied` hears of the rows the pull put in place.
  Future<ShopCloudSyncResult> pullShop(const std::string& storeId,
                                       std::function<void(const std::vector<Row>&)> applied = nullptr) {
    const std::string shop = normalizePhone(storeId);
    co_await hydrate();
    std::weak_ptr<bool> alive = alive_;
    auto apply = [this, alive, shop, applied](const std::vector<ShopDocRow>& merged) -> Future<void> {
      if (alive.expired() || !*alive.lock()) return Future<void>::done();
      return applyPulled(shop, merged, applied);
    };
    std::function<std::optional<DateTime>(const ShopDocRow&)> timeOf = kind_.mergeTimeOf;
    if (!timeOf && !kind_.mergeTimeField.empty()) {
      timeOf = [field = kind_.mergeTimeField](const nlohmann::ordered_json& row) -> std::optional<DateTime> {
        auto it = row.find(field);
        if (it == row.end() || !it->is_string()) return std::nullopt;
        return DateTime::tryParse(it->template get<std::string>());
      };
    }
    co_return co_await sync_.pullListDoc(
        kind_.document, shop,
        {.apply = apply, .localRows = [this, shop] { return shopJson(shop); }, .updatedAtOf = timeOf});
  }

  const Clock& clock() const { return clock_; }
  // False once the store is gone: a coroutine of it checks after each wait.
  std::weak_ptr<bool> aliveFlag() const { return alive_; }

 private:
  std::vector<ShopDocRow> shopJson(const std::string& shop) const {
    std::vector<ShopDocRow> out;
    for (const auto& row : rows_) {
      if (belongsTo(row, shop)) out.push_back(row.toJson());
    }
    return out;
  }

  Future<void> applyPulled(std::string shop, std::vector<ShopDocRow> merged,
                           std::function<void(const std::vector<Row>&)> applied) {
    std::erase_if(rows_, [&shop](const Row& row) { return belongsTo(row, shop); });
    std::vector<Row> taken;
    for (const auto& json : merged) {
      try {
        auto row = Row::fromJson(json, clock_);
        if (row.id.empty() || normalizePhone(row.storeId) != shop) continue;
        row.storeId = shop;
        taken.push_back(row);
      } catch (const std::exception&) {
        // A row that does not read stays out; the others count.
      }
    }
    rows_.insert(rows_.end(), taken.begin(), taken.end());
    sortRows();
    applyShopRules(shop);
    notify();
    co_await persistPulled(shop);
    if (applied) applied(taken);
  }

  // Drops rows without an id and all but the last stored row of each
  // (shop, id).
  void keyByShopAndId() {
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<Row> kept;
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
      it->storeId = normalizePhone(it->storeId);
      if (it->id.empty() || !seen.emplace(it->storeId, it->id).second) continue;
      kept.push_back(std::move(*it));
    }
    rows_.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
  }

  Future<void> writeShop(std::string shop, std::vector<ShopDocRow> snapshot) {
    preferences_.reload();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    auto stored = preferences_.getString(kind_.key);
    if (stored && !stored->empty()) {
      auto value = nlohmann::ordered_json::parse(*stored, nullptr, false);
      if (!value.is_array()) throw StateError(kListStoreLocalFormat);
      for (const auto& element : value) {
        if (!element.is_object()) continue;
        try {
          auto row = Row::fromJson(element, clock_);
          if (!belongsTo(row, shop)) list.push_back(row.toJson());
        } catch (const std::exception&) {
          // An element that no longer reads is not carried on.
        }
      }
    }
    for (auto& row : snapshot) list.push_back(std::move(row));
    const bool written = co_await deletionGuardedSetString(fence_, preferences_, kind_.key, list.dump());
    if (!written) throw StateError(kListStoreLocalRefused);
  }

  Future<void> writeList(std::shared_ptr<const std::vector<Row>> snapshot, ListCommitTexts alongside) {
    Scheduler& scheduler = sync_.scheduler();
    std::weak_ptr<bool> alive = alive_;
    std::string text = co_await runInBackground(scheduler, [snapshot = std::move(snapshot)] {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const auto& row : *snapshot) list.push_back(row.toJson());
      return list.dump();
    });
    if (alive.expired() || !*alive.lock()) co_return;
    CommitStrings commit = [&preferences = preferences_,
                            &scheduler](std::vector<std::pair<std::string, std::string>> entries) {
      return preferences.commitStrings(scheduler, std::move(entries), {});
    };
    ListCommitAlongside extra = alongside ? alongside() : ListCommitAlongside{};
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(1 + extra.texts.size());
    entries.emplace_back(kind_.key, std::move(text));
    for (auto& entry : extra.texts) entries.push_back(std::move(entry));
    std::exception_ptr failure;
    try {
      co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(entries), kListStoreLocalRefused);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) co_return;
    if (extra.undo) extra.undo();
    std::rethrow_exception(failure);
  }

  Future<void> load() {
    try {
      auto stored = preferences_.getString(kind_.key);
      if (stored && !stored->empty()) {
        auto json = nlohmann::ordered_json::parse(*stored);
        if (!json.is_array()) throw StateError(kListStoreLocalFormat);
        for (const auto& element : json) {
          if (!element.is_object()) continue;
          try {
            rows_.push_back(Row::fromJson(element, clock_));
          } catch (const std::exception&) {
          }
        }
      }
    } catch (const std::exception& error) {
      // Whatever was read stays.
      if (!kind_.logName.empty()) logger_.debug(kind_.logName + " hydrate failed: " + error.what());
    }
    if (kind_.shopWrites) keyByShopAndId();
    sortRows();
    notify();
    return Future<void>::done();
  }

  ListStoreKind<Row> kind_;
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  ShopCloudSync& sync_;
  const Clock& clock_;
  Logger& logger_;
  std::vector<Row> rows_;
  std::optional<Future<void>> hydration_;
  StateHolder<uint64_t> changes_{0};
  SerialChain localWrites_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A new row id: the prefix and the first `length` characters of a UUID.
std::string newListRowId(const std::string& prefix, size_t length = 10);

}  // namespace tamberlo
