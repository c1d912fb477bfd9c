/*
 * Decides whether a freshly opened SQLite file can be used, and turns SQLite's errors into the
 * store's own problem kinds. The checks run from the cheapest refusal to a trial write, and the
 * first failure ends them.
 */
#include "platform/storage/store_open_failure.hpp"

#include <sqlite3.h>

#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_file_check.hpp"
#include "platform/storage/sqlite_statement.hpp"

namespace tamberlo {

StoreOpenProblem storeOpenProblemOf(int sqliteCode) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, is judged as
  // SQLITE_IOERR, 10, and ends as unavailable.
  switch (sqliteCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreOpenProblem::damaged;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return StoreOpenProblem::readOnly;
    case SQLITE_FULL:
      return StoreOpenProblem::full;
    default:
      return StoreOpenProblem::unavailable;
  }
}

StoreOpenFailure sqliteOpenFailure(sqlite3* db, const std::string& file, const std::string& step) {
  // SQLite gives no handle at all only when it cannot allocate one, so there is no connection to
  // ask for a message.
  if (db == nullptr)
    return {.problem = StoreOpenProblem::unavailable, .file = file, .detail = step + ": out of memory"};
  return {.problem = storeOpenProblemOf(sqlite3_extended_errcode(db)),
          .file = file,
          .detail = step + ": " + sqlite3_errmsg(db)};
}

namespace {

std::optional<StoreOpenFailure> checkWhole(sqlite3* db, const std::string& file) {
  // A verdict found here is returned as it is; neither the clean end nor the page check is
  // consulted then.
  if (auto checkedAhead = takeSqliteFileVerdict(file)) return std::move(*checkedAhead);
  if (sqliteFileEndedCleanly(file)) return std::nullopt;
  return quickCheckSqliteFile(db, file);
}

// The header's user version written over with itself.
std::optional<StoreOpenFailure> tryWrite(sqlite3* db, const std::string& file) {
  // IMMEDIATE asks for the write lock now, so another writer shows up here and not as a failure of
  // the trial write.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int code = sqlite3_errcode(db);
    // Another connection's write in progress says nothing of this file.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return std::nullopt;
    return sqliteOpenFailure(db, file, "write");
  }
  bool written = false;
  {
    SqliteStatement version(db, "PRAGMA user_version");
    if (version && sqlite3_step(version.get()) == SQLITE_ROW) {
      const std::string same = "PRAGMA user_version=" + std::to_string(sqlite3_column_int64(version.get(), 0));
      sqlite3_reset(version.get());
      written = sqlite3_exec(db, same.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
  }
  if (written) return std::nullopt;
  // Taken before the ROLLBACK, which would replace the connection's last error with its own
  // result.
  StoreOpenFailure failure = sqliteOpenFailure(db, file, "write");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

}  // namespace

std::optional<StoreOpenFailure> checkOpenedSqliteFile(sqlite3* db, const std::string& file) {
  if (sqlite3_db_readonly(db, "main") == 1) {
    return StoreOpenFailure{.problem = StoreOpenProblem::readOnly, .file = file, .detail = "the file may only be read"};
  }
  if (auto failure = checkWhole(db, file)) return failure;
  forgetSqliteFileDamage(file);
  if (auto failure = tryWrite(db, file)) return failure;
  // Has to follow checkWhole, which asks about the clean end that this call clears. A file refused
  // above returns before it.
  clearSqliteCleanEnd(file);
  return std::nullopt;
}

}  // namespace tamberlo
