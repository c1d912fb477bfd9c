#include "platform/storage/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_set>

#include "platform/async/background.hpp"
#include "platform/async/worker_threads.hpp"
#include "platform/log/stderr_logger.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_file_preparation.hpp"
#include "platform/storage/sqlite_stamps.hpp"
#include "platform/storage/sqlite_statement.hpp"
#include "platform/storage/sqlite_value.hpp"

namespace tamberlo {
namespace {

// Every write stamps its row from the change clock, which lets a reload
// fetch only newer rows (see sqlite_stamps.hpp).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " seq INTEGER PRIMARY KEY,"
    " key TEXT NOT NULL UNIQUE,"
    " type TEXT NOT NULL,"
    " value,"
    " stamp INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS preference_clock ("
    " id INTEGER PRIMARY KEY CHECK (id = 0),"
    " value INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO preference_clock VALUES (0, 0);";

constexpr const char* kStampColumn = "ALTER TABLE preferences ADD COLUMN stamp INTEGER NOT NULL DEFAULT 0";

constexpr const char* kStampIndex = "CREATE INDEX IF NOT EXISTS preferences_by_stamp ON preferences(stamp);";

constexpr const char* kClockValue = sqlite_stamps::kChangeClock;

constexpr int kNewFilePageSize = 1024;

// Longer than a checkpoint of the largest log takes.
constexpr std::chrono::seconds kLastCommitWait{10};

constexpr const char* kLookup = "SELECT key, type, value FROM preferences WHERE key = ?1";

// In row order from the cursor on; substr keeps SQLite off the key index,
// whose order is not the store's.
constexpr const char* kTextPage =
    "SELECT seq, key, value FROM preferences"
    " WHERE seq > ?1 AND type = 'string' AND substr(key, 1, ?3) = ?2 ORDER BY seq LIMIT ?4";

// One part of a scan: the rows after `from` up to and including `to`.
constexpr const char* kOtherTypeKeys = "SELECT key FROM preferences WHERE type <> 'string' ORDER BY seq";

constexpr const char* kTextRange =
    "SELECT key, value FROM preferences"
    " WHERE seq > ?1 AND seq <= ?2 AND type = 'string' AND substr(key, 1, ?4) = ?3 ORDER BY seq";

// Keys in [?1, ?2), by the key index.
constexpr const char* kKeysInRange = "SELECT seq, key FROM preferences WHERE key >= ?1 AND key < ?2 ORDER BY seq";
constexpr const char* kCountInRange = "SELECT count(*) FROM preferences WHERE key >= ?1 AND key < ?2";

// Above every key: no UTF-8 text holds the byte 0xFF.
const std::string kAfterEveryKey = "\xff";

// The first text after every text that starts with `prefix`.
std::string afterPrefix(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  if (prefix.empty()) return kAfterEveryKey;
  prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
  return prefix;
}

Logger& fallbackLogger() {
  static StderrLogger logger;
  return logger;
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Leaves a kept statement ready for its next use.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// A read-only connection of a scan's own, for a worker thread; none when
// the file cannot be opened.
using ScanConnection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
ScanConnection openScanConnection(const std::string& path) {
  sqlite3* db = nullptr;
  const bool opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  ScanConnection connection(db, sqlite3_close_v2);
  if (!opened) return ScanConnection(nullptr, sqlite3_close_v2);
  sqlite3_busy_timeout(db, 5000);
  return connection;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt, column));
}

StoredValue storedOf(std::string text) { return textValue(std::move(text)); }

StoredValue storedOf(PreferenceValue value) {
  return std::visit(
      [](auto&& v) -> StoredValue {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return textValue(std::forward<decltype(v)>(v));
        } else {
          return StoredValue(std::forward<decltype(v)>(v));
        }
      },
      std::move(value));
}

// Columns: key, type, value.
std::optional<StoredValue> readValue(sqlite3_stmt* stmt) {
  const std::string type = columnText(stmt, 1);
  if (type == "string") return textValue(columnText(stmt, 2));
  if (type == "bool") return StoredValue(sqlite3_column_int(stmt, 2) != 0);
  if (type == "int") return StoredValue(static_cast<int64_t>(sqlite3_column_int64(stmt, 2)));
  if (type == "double") {
    if (sqlite3_column_type(stmt, 2) == SQLITE_NULL) {
      return StoredValue(std::numeric_limits<double>::quiet_NaN());
    }
    return StoredValue(sqlite3_column_double(stmt, 2));
  }
  if (type == "string_list") {
    auto json = nlohmann::ordered_json::parse(columnText(stmt, 2), nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const auto& item : json) {
      if (!item.is_string()) return std::nullopt;
      items.push_back(item.get<std::string>());
    }
    return StoredValue(std::move(items));
  }
  return std::nullopt;
}

// Runs `write` in a transaction of its own, answering the change clock just
// before and after it; nullopt, with nothing changed, when a step failed
// (`failed` is told which, while the connection still holds its error).
std::optional<SqliteCommitConnection::Clock> writeInTransaction(sqlite3* db, const std::function<bool()>& write,
                                                                const std::function<void()>& failed) {
  auto clockNow = [db]() -> std::optional<int64_t> {
    SqliteStatement stmt(db, kClockValue);
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(stmt.get(), 0);
  };
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failed();
    return std::nullopt;
  }
  const std::optional<int64_t> before = clockNow();
  std::optional<int64_t> after;
  if (before && write()) after = clockNow();
  if (!after || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failed();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  return SqliteCommitConnection::Clock{.before = *before, .after = *after};
}

}  // namespace

SqlitePreferences::SqlitePreferences(std::string path) : SqlitePreferences(std::move(path), fallbackLogger()) {}

SqlitePreferences::SqlitePreferences(std::string path, Logger& logger, std::chrono::milliseconds busyTimeout,
                                     std::vector<std::string> uncachedPrefixes)
    : path_(std::move(path)),
      logger_(logger),
      uncachedPrefixes_(std::move(uncachedPrefixes)),
      committer_(std::make_shared<SqliteCommitConnection>(path_, busyTimeout)) {
  open(busyTimeout);
  if (db_ == nullptr) return;
  // A file that does not load whole is closed.
  reload();
  if (db_ != nullptr && !loaded_) refuse(sqliteOpenFailure(db_, path_, "load"));
}

SqlitePreferences::~SqlitePreferences() {
  const bool wasOpen = db_ != nullptr;
  commitStaged();
  *alive_ = false;
  close();
  if (!wasOpen || damaged_ || sqliteFileIsSpecial(path_)) return;
  // Marked once the last connection closed. A commit or checkpoint still on
  // a worker holds the committer: it is let finish, so that the mark is
  // there before the program ends.
  auto marked = std::make_shared<std::atomic<bool>>(false);
  committer_->markCleanEndAtClose(marked);
  committer_.reset();
  const auto giveUp = std::chrono::steady_clock::now() + kLastCommitWait;
  while (!*marked && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SqlitePreferences::open(std::chrono::milliseconds busyTimeout) {
  // A new file gets small pages: a commit writes each page it touches whole
  // to the log, and a sale's commits each change a few rows of a few
  // hundred bytes. A file that exists keeps the size it was made with.
  if (auto failure = prepareSqliteFile(path_, kNewFilePageSize)) {
    refuse(std::move(*failure));
    return;
  }
  const int flags = SQLITE_OPEN_READWRITE | (sqliteFileIsSpecial(path_) ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    refuse(sqliteOpenFailure(db_, path_, "open"));
    return;
  }
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  // The loop's own writes leave checkpoints to a worker too.
  sqlite3_wal_hook(db_, &SqliteCommitConnection::checkpointWhenLarge, committer_.get());
  if (auto failure = checkOpenedSqliteFile(db_, path_)) {
    refuse(std::move(*failure));
    return;
  }
  if (!prepareStep("PRAGMA journal_mode=WAL") || !prepareStep("PRAGMA synchronous=FULL")) return;
  if (!schemaIsCurrent()) {
    // One connection at a time brings an older file up to date.
    const bool ready =
        execute("BEGIN IMMEDIATE") && execute(kSchema) &&
        (sqlite3_exec(db_, "SELECT stamp FROM preferences LIMIT 0", nullptr, nullptr, nullptr) == SQLITE_OK ||
         execute(kStampColumn)) &&
        execute(kStampIndex) && execute(sqlite_stamps::kFormerTriggers) && execute(sqlite_stamps::kTriggers) &&
        execute("COMMIT");
    if (!ready) {
      StoreOpenFailure failure = sqliteOpenFailure(db_, path_, "schema");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      refuse(std::move(failure));
      return;
    }
  }
  if (sqlite3_prepare_v2(db_, kLookup, -1, &lookup_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sqlite_stamps::kUpsert, -1, &upsert_, nullptr) != SQLITE_OK) {
    refuse(sqliteOpenFailure(db_, path_, "prepare"));
  }
}

void SqlitePreferences::refuse(StoreOpenFailure failure) {
  logger_.debug("Preferences open failed for " + path_ + ": " + failure.detail);
  openFailure_ = std::move(failure);
  close();
}

bool SqlitePreferences::schemaIsCurrent() {
  SqliteStatement stmt(db_, "SELECT stamp FROM preferences LIMIT 0");
  if (!stmt) return false;
  return queryInt(sqlite_stamps::kCurrentObjects) == 1;
}

void SqlitePreferences::close() {
  sqlite3_finalize(lookup_);
  sqlite3_finalize(upsert_);
  lookup_ = upsert_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqlitePreferences::fail(std::string_view what) const {
  std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
  logger_.debug("Preferences " + std::string(what) + " failed for " + path_ + ": " + message);
  if (db_ != nullptr && isSqliteDamageCode(sqlite3_extended_errcode(db_))) noticeDamage();
}

// Loud, and final for this run: nothing more is written into the file, and
// it is not marked at close, so the next start checks it whole and tells
// the shop.
void SqlitePreferences::noticeDamage() const {
  if (!damaged_)
    logger_.debug("Data file damaged: " + path_ + ": no more writes until it is checked at the next start");
  damaged_ = true;
  // Nor is the log moved into it at close: it stays beside the file.
  if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  noteSqliteFileDamaged(path_);
}

bool SqlitePreferences::execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  fail(sql);
  return false;
}

bool SqlitePreferences::prepareStep(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  refuse(sqliteOpenFailure(db_, path_, sql));
  return false;
}

std::optional<int64_t> SqlitePreferences::queryInt(const char* sql) {
  SqliteStatement stmt(db_, sql);
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(stmt.get(), 0);
}

bool SqlitePreferences::uncached(std::string_view key) const {
  for (const auto& prefix : uncachedPrefixes_) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

std::optional<StoredValue> SqlitePreferences::remember(std::string_view key, StoredValue value) {
  if (uncached(key)) return std::nullopt;
  return cache_.put(key, std::move(value));
}

// The key ranges the cache holds: every key but those under an uncached
// prefix.
std::vector<std::pair<std::string, std::string>> SqlitePreferences::cachedRanges() const {
  std::vector<std::pair<std::string, std::string>> skipped;
  skipped.reserve(uncachedPrefixes_.size());
  for (const auto& prefix : uncachedPrefixes_) skipped.emplace_back(prefix, afterPrefix(prefix));
  std::sort(skipped.begin(), skipped.end());
  std::vector<std::pair<std::string, std::string>> ranges;
  std::string from;
  for (const auto& [lower, upper] : skipped) {
    if (lower > from) ranges.emplace_back(from, lower);
    from = std::max(from, upper);
  }
  ranges.emplace_back(from, kAfterEveryKey);
  return ranges;
}

std::optional<std::vector<std::pair<int64_t, std::string>>> SqlitePreferences::keysInRange(
    std::string_view lower, std::string_view upper) const {
  SqliteStatement stmt(db_, kKeysInRange);
  if (!stmt) return std::nullopt;
  bindText(stmt.get(), 1, lower);
  bindText(stmt.get(), 2, upper);
  std::vector<std::pair<int64_t, std::string>> keys;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    keys.emplace_back(sqlite3_column_int64(stmt.get(), 0), columnText(stmt.get(), 1));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return keys;
}

// The file's keys under an uncached prefix, in store order.
std::vector<std::string> SqlitePreferences::storedKeysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> keys;
  if (db_ == nullptr) return keys;
  const auto stored = keysInRange(prefix, afterPrefix(std::string(prefix)));
  if (!stored) {
    fail("read");
    return keys;
  }
  keys.reserve(stored->size());
  for (const auto& entry : *stored) keys.push_back(entry.second);
  return keys;
}

// Nothing is read while no other connection has committed since the last
// load; otherwise only rows stamped since, and the keys only when some were
// removed.
void SqlitePreferences::reload() {
  if (db_ == nullptr) return;
  const std::optional<int64_t> version = queryInt("PRAGMA data_version");
  if (!version) {
    fail("reload");
    return;
  }
  if (loaded_ && *version == dataVersion_) return;
  if (!execute("BEGIN")) return;
  const bool ok = loaded_ ? loadChanged() && dropOutdatedStaged() : loadAll();
  if (!ok) {
    // Said before the rollback, which would clear the connection's error.
    fail("reload");
    StoreOpenFailure failure = sqliteOpenFailure(db_, path_, "load");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!loaded_) refuse(std::move(failure));
    return;
  }
  execute("COMMIT");
  loaded_ = true;
  dataVersion_ = *version;
  // Not stored yet, so newer than what the file holds.
  for (auto& entry : staged_->snapshot()) remember(entry.key, storedOf(std::move(entry.value)));
}

// Keys come from ranges of the key index that skip the uncached prefixes,
// so a large uncached collection costs nothing here.
bool SqlitePreferences::loadAll() {
  const std::optional<int64_t> clock = queryInt(kClockValue);
  if (!clock || lookup_ == nullptr) return false;
  std::vector<std::pair<int64_t, std::string>> stored;
  for (const auto& [lower, upper] : cachedRanges()) {
    auto keys = keysInRange(lower, upper);
    if (!keys) return false;
    stored.insert(stored.end(), std::make_move_iterator(keys->begin()), std::make_move_iterator(keys->end()));
  }
  std::sort(stored.begin(), stored.end());
  OrderedValues fresh;
  for (const auto& [seq, key] : stored) {
    ResetOnExit reset{lookup_};
    bindText(lookup_, 1, key);
    if (sqlite3_step(lookup_) != SQLITE_ROW) return false;
    if (auto value = readValue(lookup_)) {
      fresh.put(key, std::move(*value));
    } else {
      logger_.debug("Preferences: unreadable value for key " + key + " in " + path_);
    }
  }
  cache_ = std::move(fresh);
  clockSeen_ = *clock;
  return true;
}

bool SqlitePreferences::loadChanged() {
  const std::optional<int64_t> clock = queryInt(kClockValue);
  SqliteStatement stmt(db_, "SELECT key, type, value FROM preferences WHERE stamp > ?1 ORDER BY seq");
  if (!clock || !stmt) return false;
  sqlite3_bind_int64(stmt.get(), 1, clockSeen_);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::string key = columnText(stmt.get(), 0);
    if (uncached(key)) continue;
    if (auto value = readValue(stmt.get())) {
      cache_.put(key, std::move(*value));
    } else {
      cache_.erase(key);
    }
  }
  if (rc != SQLITE_DONE || !dropRemovedKeys()) return false;
  clockSeen_ = *clock;
  return true;
}

// The cache now holds every cached key of the file; more keys than the file
// means some were removed by another connection.
bool SqlitePreferences::dropRemovedKeys() {
  const auto ranges = cachedRanges();
  size_t count = 0;
  for (const auto& [lower, upper] : ranges) {
    SqliteStatement stmt(db_, kCountInRange);
    if (!stmt) return false;
    bindText(stmt.get(), 1, lower);
    bindText(stmt.get(), 2, upper);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    count += static_cast<size_t>(sqlite3_column_int64(stmt.get(), 0));
  }
  if (count == cache_.size()) return true;
  std::unordered_set<std::string> stored;
  for (const auto& [lower, upper] : ranges) {
    auto keys = keysInRange(lower, upper);
    if (!keys) return false;
    for (auto& entry : *keys) stored.insert(std::move(entry.second));
  }
  std::vector<std::string> gone;
  for (const auto& key : cache_.keys()) {
    if (!stored.contains(key)) gone.push_back(key);
  }
  for (const auto& key : gone) cache_.erase(key);
  return true;
}

bool SqlitePreferences::upsert(std::string_view key, const StoredValue& value) {
  ResetOnExit reset{upsert_};
  bindText(upsert_, 1, key);
  bindText(upsert_, 2, sqliteTypeName(value));
  bindSqliteValue(upsert_, 3, value);
  return sqlite3_step(upsert_) == SQLITE_DONE;
}

bool SqlitePreferences::upsertStaged() {
  for (const StagedValues::Entry& entry : staged_->snapshot()) {
    if (entry.over) {
      SqliteStatement replace(db_, sqlite_stamps::kReplaceOver);
      if (!replace || !replace.step({entry.key, std::get<std::string>(entry.value), *entry.over})) return false;
      continue;
    }
    ResetOnExit reset{upsert_};
    bindText(upsert_, 1, entry.key);
    bindText(upsert_, 2, sqliteTypeName(entry.value));
    bindSqliteValue(upsert_, 3, entry.value);
    if (sqlite3_step(upsert_) != SQLITE_DONE) return false;
  }
  return true;
}

// Each write is a transaction that reads the change clock around it: when
// no other writer stamped a row since the last load, the rows it stamps are
// in the copy already, and the next reload need not fetch them again.
bool SqlitePreferences::put(std::string_view key, StoredValue value) {
  if (!writable()) return false;
  const auto clock = writeInTransaction(
      db_, [&] { return upsertStaged() && upsert(key, value); }, [this] { fail("write"); });
  if (!clock) return false;
  staged_->clear();
  remember(key, std::move(value));
  if (loaded_ && clock->before == clockSeen_) clockSeen_ = clock->after;
  return true;
}

bool SqlitePreferences::setStrings(const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!writable()) return false;
  auto write = [&] {
    if (!upsertStaged()) return false;
    for (const auto& [key, value] : entries) {
      if (!upsert(key, textValue(value))) return false;
    }
    return true;
  };
  const auto clock = writeInTransaction(db_, write, [this] { fail("write"); });
  if (!clock) return false;
  staged_->clear();
  for (const auto& [key, value] : entries) remember(key, textValue(value));
  if (loaded_ && clock->before == clockSeen_) clockSeen_ = clock->after;
  return true;
}

bool SqlitePreferences::remove(std::string_view key) {
  if (!writable()) return false;
  SqliteStatement stmt(db_, sqlite_stamps::kRemove);
  if (!stmt) {
    fail("remove");
    return false;
  }
  bindText(stmt.get(), 1, key);
  // What waits goes first, in the same transaction.
  const bool removed = staged_->empty()
                           ? sqlite3_step(stmt.get()) == SQLITE_DONE
                           : writeInTransaction(
                                 db_, [&] { return upsertStaged() && sqlite3_step(stmt.get()) == SQLITE_DONE; }, [] {})
                                 .has_value();
  if (!removed) {
    fail("remove");
    return false;
  }
  staged_->clear();
  cache_.erase(key);
  return true;
}

bool SqlitePreferences::stage(std::string_view key, PreferenceValue value) {
  if (!writable()) return false;
  remember(key, storedOf(value));
  staged_->put(key, std::move(value));
  return true;
}

bool SqlitePreferences::stageOver(std::string_view key, std::string text, std::string over) {
  if (!writable()) return false;
  remember(key, textValue(text));
  staged_->putOver(key, std::move(text), std::move(over));
  return true;
}

// A text staged over one another writer has replaced or removed since is
// dropped: reads go to the file again.
bool SqlitePreferences::dropOutdatedStaged() {
  for (const StagedValues::Entry& entry : staged_->snapshot()) {
    if (!entry.over) continue;
    ResetOnExit reset{lookup_};
    bindText(lookup_, 1, entry.key);
    const int rc = sqlite3_step(lookup_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    const bool still = rc == SQLITE_ROW && columnText(lookup_, 1) == "string" && columnText(lookup_, 2) == *entry.over;
    if (!still) staged_->drop(entry);
  }
  return true;
}

bool SqlitePreferences::commitStaged() {
  if (staged_->empty()) return true;
  if (!writable()) return false;
  const auto clock = writeInTransaction(
      db_, [this] { return upsertStaged(); }, [this] { fail("write"); });
  if (!clock) return false;
  staged_->clear();
  if (loaded_ && clock->before == clockSeen_) clockSeen_ = clock->after;
  return true;
}

template <class Value>
Future<bool> SqlitePreferences::commitOffLoop(Scheduler& scheduler, std::vector<std::pair<std::string, Value>> entries,
                                              std::vector<std::string> removals) {
  if (!writable()) return Future<bool>::value(false);
  struct Commit {
    std::vector<std::pair<std::string, Value>> entries;
    std::vector<std::string> removals;
    std::vector<StagedValues::Entry> staged;
    std::string error;
    SqliteCommitConnection::Clock clock;
    bool ok = false;
  };
  auto commit = std::make_shared<Commit>(Commit{.entries = std::move(entries), .removals = std::move(removals)});
  // What waits is read in the commit's transaction, and left waiting: a
  // write on the loop that lands first carries it too.
  SqliteCommitConnection::Waiting waiting = [staged = staged_, commit] {
    commit->staged = staged->snapshot();
    return commit->staged;
  };
  return runInBackground(scheduler,
                         [committer = committer_, commit, waiting = std::move(waiting)] {
                           commit->ok = committer->commit(commit->entries, commit->removals, waiting, commit->error,
                                                          commit->clock);
                           return commit->ok;
                         })
      .then([this, alive = alive_, commit](bool ok) {
        if (!*alive) return ok;
        if (!ok) {
          logger_.debug("Preferences write failed for " + path_ + ": " + commit->error);
          if (sqliteFileSeenDamaged(path_)) noticeDamage();
          return false;
        }
        staged_->settle(commit->staged);
        // What a commit replaces can be a shop's whole list of ids or texts
        // of megabytes, and its removals a whole shop's keys: freed on a
        // worker.
        struct Doomed {
          std::vector<StoredValue> replaced;
          std::vector<std::string> removals;
        };
        auto doomed = std::make_unique<Doomed>();
        for (auto& [key, value] : commit->entries) {
          if (auto old = remember(key, storedOf(std::move(value)))) doomed->replaced.push_back(std::move(*old));
        }
        for (const std::string& key : commit->removals) cache_.erase(key);
        doomed->removals = std::move(commit->removals);
        if (!doomed->replaced.empty() || !doomed->removals.empty()) {
          runOnWorker([gone = doomed.release()] { delete gone; });
        }
        takeOwnCommit(commit->clock);
        return true;
      });
}

Future<bool> SqlitePreferences::commitStrings(Scheduler& scheduler,
                                              std::vector<std::pair<std::string, std::string>> entries,
                                              std::vector<std::string> removals) {
  return commitOffLoop(scheduler, std::move(entries), std::move(removals));
}

Future<bool> SqlitePreferences::commitValues(Scheduler& scheduler,
                                             std::vector<std::pair<std::string, PreferenceValue>> entries,
                                             std::vector<std::string> removals) {
  return commitOffLoop(scheduler, std::move(entries), std::move(removals));
}

// The copy now holds the commit: when no row was stamped by anyone else
// before it, the next reload need not fetch its rows; when none was since
// either, that reload has nothing to fetch, and skipping it spares a count
// of every row.
void SqlitePreferences::takeOwnCommit(SqliteCommitConnection::Clock clock) {
  if (!loaded_ || clock.before != clockSeen_) return;
  clockSeen_ = clock.after;
  const std::optional<int64_t> version = queryInt("PRAGMA data_version");
  if (!version || queryInt(kClockValue) != clock.after) return;
  dataVersion_ = *version;
}

// A value kept out of the cache is read from the file.
std::optional<StoredValue> SqlitePreferences::valueOf(std::string_view key) const {
  if (!uncached(key)) {
    const StoredValue* cached = cache_.find(key);
    return cached ? std::optional(*cached) : std::nullopt;
  }
  if (auto waiting = staged_->find(key)) return storedOf(std::move(*waiting));
  if (lookup_ == nullptr) return std::nullopt;
  ResetOnExit reset{lookup_};
  bindText(lookup_, 1, key);
  const int rc = sqlite3_step(lookup_);
  if (rc == SQLITE_ROW) return readValue(lookup_);
  if (rc != SQLITE_DONE) fail("read");
  return std::nullopt;
}

std::optional<std::string> SqlitePreferences::getString(std::string_view key) const {
  const auto value = valueOf(key);
  return preferenceAs<std::string>(value ? &*value : nullptr);
}
std::shared_ptr<const std::string> SqlitePreferences::getSharedString(std::string_view key) const {
  const auto value = valueOf(key);
  return sharedTextOf(value ? &*value : nullptr);
}
std::optional<bool> SqlitePreferences::getBool(std::string_view key) const {
  const auto value = valueOf(key);
  return preferenceAs<bool>(value ? &*value : nullptr);
}
std::optional<int64_t> SqlitePreferences::getInt(std::string_view key) const {
  const auto value = valueOf(key);
  return preferenceAs<int64_t>(value ? &*value : nullptr);
}
std::optional<double> SqlitePreferences::getDouble(std::string_view key) const {
  const auto value = valueOf(key);
  return preferenceAs<double>(value ? &*value : nullptr);
}
std::optional<std::vector<std::string>> SqlitePreferences::getStringList(std::string_view key) const {
  const auto value = valueOf(key);
  return preferenceAs<std::vector<std::string>>(value ? &*value : nullptr);
}

bool SqlitePreferences::setString(std::string_view key, std::string_view value) {
  return put(key, textValue(std::string(value)));
}
bool SqlitePreferences::setBool(std::string_view key, bool value) { return put(key, value); }
bool SqlitePreferences::setInt(std::string_view key, int64_t value) { return put(key, value); }
bool SqlitePreferences::setDouble(std::string_view key, double value) { return put(key, value); }
bool SqlitePreferences::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return put(key, value);
}

bool SqlitePreferences::containsKey(std::string_view key) const {
  if (!uncached(key)) return cache_.find(key) != nullptr;
  if (staged_->contains(key)) return true;
  if (lookup_ == nullptr) return false;
  ResetOnExit reset{lookup_};
  bindText(lookup_, 1, key);
  const int rc = sqlite3_step(lookup_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("read");
  return rc == SQLITE_ROW;
}

// The cached keys, then those of each uncached prefix, each in store order.
std::vector<std::string> SqlitePreferences::keys() const { return keysWithPrefix(""); }

std::vector<std::string> SqlitePreferences::keysWithPrefix(std::string_view prefix) const {
  if (uncached(prefix)) return storedKeysWithPrefix(prefix);
  std::vector<std::string> keys = cache_.keysWithPrefix(prefix);
  for (const auto& rows : uncachedPrefixes_) {
    if (!rows.starts_with(prefix)) continue;
    for (auto& key : storedKeysWithPrefix(rows)) keys.push_back(std::move(key));
  }
  return keys;
}

Preferences::TextPage SqlitePreferences::stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const {
  TextPage page{.next = from};
  if (db_ == nullptr) return page;
  SqliteStatement stmt(db_, kTextPage);
  if (!stmt) {
    fail("read");
    return page;
  }
  sqlite3_bind_int64(stmt.get(), 1, from);
  bindText(stmt.get(), 2, prefix);
  sqlite3_bind_int64(stmt.get(), 3, static_cast<int64_t>(prefix.size()));
  sqlite3_bind_int64(stmt.get(), 4, static_cast<int64_t>(limit));
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    page.next = sqlite3_column_int64(stmt.get(), 0);
    page.entries.emplace_back(columnText(stmt.get(), 1), columnText(stmt.get(), 2));
  }
  if (rc != SQLITE_DONE) fail("read");
  return page;
}

std::optional<Preferences::KeyScan> SqlitePreferences::keysOfOtherTypesScan() const {
  if (db_ == nullptr) return std::nullopt;
  return KeyScan([path = path_]() -> std::optional<std::vector<std::string>> {
    const ScanConnection db = openScanConnection(path);
    if (!db) return std::nullopt;
    SqliteStatement stmt(db.get(), kOtherTypeKeys);
    if (!stmt) return std::nullopt;
    std::vector<std::string> keys;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) keys.push_back(columnText(stmt.get(), 0));
    if (isSqliteDamageCode(rc)) noteSqliteFileDamaged(path);
    if (rc != SQLITE_DONE) return std::nullopt;
    return keys;
  });
}

// The rows after the cursor are split into parts of equal row-number ranges;
// the last part is open, so a row stored meanwhile is still read.
std::vector<Preferences::TextScan> SqlitePreferences::textScans(std::string_view prefix, int64_t from,
                                                                size_t parts) const {
  std::vector<TextScan> scans;
  if (db_ == nullptr || parts == 0) return scans;
  SqliteStatement last(db_, "SELECT max(seq) FROM preferences");
  if (!last || sqlite3_step(last.get()) != SQLITE_ROW) {
    fail("read");
    return scans;
  }
  const int64_t end = std::max(from, static_cast<int64_t>(sqlite3_column_int64(last.get(), 0)));
  const int64_t step =
      std::max<int64_t>(1, (end - from + static_cast<int64_t>(parts) - 1) / static_cast<int64_t>(parts));
  for (int64_t lower = from; scans.empty() || lower < end; lower += step) {
    const int64_t upper = lower + step >= end ? std::numeric_limits<int64_t>::max() : lower + step;
    scans.push_back([path = path_, prefix = std::string(prefix), lower, upper](const TextVisitor& visit) {
      // Closed however the scan ends: a visitor may throw to stop it.
      const ScanConnection db = openScanConnection(path);
      bool read = false;
      if (db) {
        SqliteStatement stmt(db.get(), kTextRange);
        if (stmt) {
          sqlite3_bind_int64(stmt.get(), 1, lower);
          sqlite3_bind_int64(stmt.get(), 2, upper);
          bindText(stmt.get(), 3, prefix);
          sqlite3_bind_int64(stmt.get(), 4, static_cast<int64_t>(prefix.size()));
          int rc;
          while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            const int keyBytes = sqlite3_column_bytes(stmt.get(), 0);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
            const int textBytes = sqlite3_column_bytes(stmt.get(), 1);
            visit(std::string_view(key ? key : "", static_cast<size_t>(keyBytes)),
                  std::string_view(text ? text : "", static_cast<size_t>(textBytes)));
          }
          read = rc == SQLITE_DONE;
          if (isSqliteDamageCode(rc)) noteSqliteFileDamaged(path);
        }
      }
      return read;
    });
    if (upper == std::numeric_limits<int64_t>::max()) break;
  }
  return scans;
}

}  // namespace tamberlo
