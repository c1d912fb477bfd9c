#include "platform/storage/sqlite_file_check.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_file_stamp.hpp"
#include "platform/storage/sqlite_statement.hpp"

namespace tamberlo {
namespace {

constexpr int kSqliteCheckBusyTimeoutMs = 5000;

struct KeptSqliteVerdict {
  SqliteFileStamp stamp;
  std::optional<StoreOpenFailure> failure;
};

// Kept by the file itself, so that any spelling of its path finds it.
struct KeptSqliteVerdicts {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, KeptSqliteVerdict> byFile;
};

KeptSqliteVerdicts& keptSqliteVerdicts() {
  static KeptSqliteVerdicts kept;
  return kept;
}

}  // namespace

void checkSqliteFileAhead(const std::string& file) {
  const auto before = sqliteFileStampOf(file);
  // A file that ended cleanly is taken at open without the check.
  if (!before || sqliteFileEndedCleanly(file)) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  // Another connection's checkpoint in progress is waited for, as the
  // stores wait for one, rather than taken for a fault.
  sqlite3_busy_timeout(db, kSqliteCheckBusyTimeoutMs);
  // Closing the last connection would move the log into the file: this
  // one only reads, so the file stays as it was checked.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::optional<StoreOpenFailure> failure = quickCheckSqliteFile(db, file);
  sqlite3_close(db);
  if (failure && failure->problem != StoreOpenProblem::damaged) return;
  if (sqliteFileStampOf(file) != before) return;
  auto& kept = keptSqliteVerdicts();
  std::lock_guard lock(kept.mutex);
  kept.byFile[{before->device, before->inode}] = {.stamp = *before, .failure = std::move(failure)};
}

std::optional<std::optional<StoreOpenFailure>> takeSqliteFileVerdict(const std::string& file) {
  const auto now = sqliteFileStampOf(file);
  if (!now) return std::nullopt;
  auto& kept = keptSqliteVerdicts();
  std::lock_guard lock(kept.mutex);
  const auto found = kept.byFile.find({now->device, now->inode});
  if (found == kept.byFile.end()) return std::nullopt;
  KeptSqliteVerdict verdict = std::move(found->second);
  kept.byFile.erase(found);
  if (verdict.stamp != *now) return std::nullopt;
  return std::move(verdict.failure);
}

std::optional<StoreOpenFailure> quickCheckSqliteFile(sqlite3* db, const std::string& file) {
  SqliteStatement check(db, "PRAGMA quick_check(1)");
  if (!check) return sqliteOpenFailure(db, file, "check");
  const int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return sqliteOpenFailure(db, file, "check");
  const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  const std::string verdict = answer ? answer : "";
  if (verdict == "ok") return std::nullopt;
  return StoreOpenFailure{.problem = StoreOpenProblem::damaged, .file = file, .detail = "check: " + verdict};
}

}  // namespace tamberlo
