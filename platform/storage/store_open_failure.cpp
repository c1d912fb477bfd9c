#include "platform/storage/store_open_failure.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/storage/sqlite_file_check.hpp"

namespace tamberlo {

StoreOpenProblem storeOpenProblemOf(int sqliteCode) {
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
  if (db == nullptr)
    return {.problem = StoreOpenProblem::unavailable, .file = file, .detail = step + ": out of memory"};
  return {.problem = storeOpenProblemOf(sqlite3_extended_errcode(db)),
          .file = file,
          .detail = step + ": " + sqlite3_errmsg(db)};
}

std::optional<StoreOpenFailure> checkOpenedSqliteFile(sqlite3* db, const std::string& file) {
  if (sqlite3_db_readonly(db, "main") == 1) {
    return StoreOpenFailure{.problem = StoreOpenProblem::readOnly, .file = file, .detail = "the file may only be read"};
  }
  if (auto checkedAhead = takeSqliteFileVerdict(file)) return std::move(*checkedAhead);
  return quickCheckSqliteFile(db, file);
}

void createOwnerOnlyFile(const std::string& file) {
  if (file.empty() || file == ":memory:" || file.starts_with("file:")) return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace tamberlo
