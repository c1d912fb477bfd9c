/*
 * Commits batches of rows over an SQLite connection of its own, opened at first need and used
 * under one mutex. Each commit is a single transaction that writes staged values, then entries,
 * then removals, between two readings of the change clock, and is rolled back when a step fails.
 * Large logs are checkpointed by a worker task that holds only a weak reference until it runs.
 */
#include "platform/storage/sqlite_commit_connection.hpp"

#include <sqlite3.h>

#include "platform/async/worker_threads.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_stamps.hpp"
#include "platform/storage/sqlite_statement.hpp"
#include "platform/storage/sqlite_value.hpp"

namespace tamberlo {
namespace {

// SQLite's own automatic checkpoint size, in log frames.
constexpr int kCheckpointFrames = 1000;

// A text of megabytes is bound in place, not copied.
bool upsertRow(SqliteStatement& upsert, const std::string& key, const std::string& text) {
  return upsert.step({key, "string", text});
}

bool upsertRow(SqliteStatement& upsert, const std::string& key, const PreferenceValue& value) {
  sqlite3_stmt* stmt = upsert.get();
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the key must stay unchanged
  // until the bindings are cleared below.
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_text(stmt, 2, sqliteTypeName(value), -1, SQLITE_STATIC);
  bindSqliteValue(stmt, 3, value);
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return done;
}

}  // namespace

SqliteCommitConnection::~SqliteCommitConnection() {
  // Closed before marking, so the mark is taken after this connection's last work on the file.
  sqlite3_close_v2(db_);
  if (!marked_) return;
  // The flag is set after this returns: it tells that the attempt is over, not that a mark was
  // made.
  markSqliteCleanEnd(path_);
  *marked_ = true;
}

bool SqliteCommitConnection::open(std::string& error) {
  if (db_ != nullptr) return true;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still leave a handle to close; db_ goes back to null so that the next call
    // tries afresh.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
  sqlite3_wal_hook(db_, &SqliteCommitConnection::checkpointWhenLarge, this);
  return true;
}

int SqliteCommitConnection::checkpointWhenLarge(void* connection, sqlite3*, const char*, int logFrames) {
  // Runs during a commit, with mutex_ held, so it only queues the work: 999 frames do nothing,
  // 1000 ask for a checkpoint.
  if (logFrames >= kCheckpointFrames) static_cast<SqliteCommitConnection*>(connection)->checkpointOnWorker();
  return SQLITE_OK;
}

// Passive: it never waits for readers or writers, and what it leaves is
// taken by a later one.
void SqliteCommitConnection::checkpointOnWorker() {
  if (checkpointPending_.exchange(true)) return;
  runOnWorker([weak = weak_from_this()] {
    // Declared before the lock so that it is released after it: should this be the last reference,
    // the mutex is destroyed only once unlocked.
    const std::shared_ptr<SqliteCommitConnection> self = weak.lock();
    if (!self) return;
    // Cleared before the checkpoint starts, so a commit that finds the log large from now on can
    // queue another.
    self->checkpointPending_ = false;
    const std::lock_guard lock(self->mutex_);
    std::string error;
    if (self->open(error)) sqlite3_wal_checkpoint_v2(self->db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  });
}

std::optional<int64_t> SqliteCommitConnection::clockNow() {
  SqliteStatement read(db_, sqlite_stamps::kChangeClock);
  if (!read || sqlite3_step(read.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(read.get(), 0);
}

template <class Value>
bool SqliteCommitConnection::run(const std::vector<std::pair<std::string, Value>>& entries,
                                 const std::vector<std::string>& removals, const Waiting& staged, Clock& clock) {
  SqliteStatement upsert(db_, sqlite_stamps::kUpsert);
  SqliteStatement remove(db_, sqlite_stamps::kRemove);
  SqliteStatement replaceOver(db_, sqlite_stamps::kReplaceOver);
  // Read inside the transaction, where other writers are already kept out, so a change between the
  // two readings comes from these writes alone.
  const std::optional<int64_t> before = clockNow();
  if (!upsert || !remove || !replaceOver || !before) return false;
  // Staged values go first, so an entry or a removal for the same key has the last word.
  for (const StagedValues::Entry& entry : staged()) {
    const bool stored = entry.over ? replaceOver.step({entry.key, std::get<std::string>(entry.value), *entry.over})
                                   : upsertRow(upsert, entry.key, entry.value);
    if (!stored) return false;
  }
  for (const auto& [key, value] : entries) {
    if (!upsertRow(upsert, key, value)) return false;
  }
  for (const std::string& key : removals) {
    if (!remove.step({key})) return false;
  }
  const std::optional<int64_t> after = clockNow();
  if (!after) return false;
  // Filled before COMMIT, so the caller may use it only when the answer is true.
  clock = Clock{.before = *before, .after = *after};
  return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

template <class Value>
bool SqliteCommitConnection::commitEntries(const std::vector<std::pair<std::string, Value>>& entries,
                                           const std::vector<std::string>& removals, const Waiting& staged,
                                           std::string& error, Clock& clock) {
  const std::lock_guard lock(mutex_);
  if (!open(error)) return false;
  // IMMEDIATE takes the write lock at the start, so a busy database is met here and not halfway
  // through the rows.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
      run(entries, removals, staged, clock)) {
    return true;
  }
  // The message and the code are read before ROLLBACK, which would replace them.
  error = sqlite3_errmsg(db_);
  if (isSqliteDamageCode(sqlite3_extended_errcode(db_))) noteSqliteFileDamaged(path_);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool SqliteCommitConnection::commit(const std::vector<std::pair<std::string, std::string>>& entries,
                                    const std::vector<std::string>& removals, const Waiting& staged, std::string& error,
                                    Clock& clock) {
  return commitEntries(entries, removals, staged, error, clock);
}

bool SqliteCommitConnection::commit(const Values& entries, const std::vector<std::string>& removals,
                                    const Waiting& staged, std::string& error, Clock& clock) {
  return commitEntries(entries, removals, staged, error, clock);
}

}  // namespace tamberlo
