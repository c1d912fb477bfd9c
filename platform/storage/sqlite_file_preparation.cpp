/*
 * Sorts out what stands at a store's path before SQLite opens it: a special name or a regular file
 * with content passes, a missing file is created, and the rest comes back as a failure. Creation
 * works on a temporary file in the same folder: SQLite writes into it, it is given the real name,
 * its leftovers are removed and the folder is flushed. Failures name the store's file, not the
 * temporary one.
 */
#include "platform/storage/sqlite_file_preparation.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/storage/sqlite_statement.hpp"

namespace tamberlo {
namespace {

StoreOpenProblem problemOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return StoreOpenProblem::readOnly;
    case ENOSPC:
    case EDQUOT:
      return StoreOpenProblem::full;
    default:
      return StoreOpenProblem::unavailable;
  }
}

StoreOpenFailure errnoFailure(int error, const std::string& file, const std::string& step) {
  return {.problem = problemOfErrno(error), .file = file, .detail = step + ": " + std::strerror(error)};
}

// The empty suffix stands for the file itself. Results of unlink are ignored, since a sibling may
// well not exist.
void removeWithSiblings(const std::string& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((file + suffix).c_str());
}

// Flushed, so that the new name survives a power cut.
void syncFolderOf(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  // A bare name such as "a.sqlite" has an empty parent path, which means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The first page, written by SQLite into a file of the owner's alone.
std::optional<StoreOpenFailure> writeFirstPage(const std::string& temp, const std::string& file, int pageSize) {
  sqlite3* db = nullptr;
  std::optional<StoreOpenFailure> failure;
  // Without SQLITE_OPEN_CREATE, because mkstemp has already made the file, readable and writable
  // by its owner only.
  if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    failure = sqliteOpenFailure(db, file, "create");
  } else {
    // Has to come before the journal mode: SQLite cannot change the page size of a database in WAL
    // mode.
    const std::string size = "PRAGMA page_size=" + std::to_string(pageSize);
    if (pageSize > 0 && sqlite3_exec(db, size.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      failure = sqliteOpenFailure(db, file, "create");
    } else {
      // SQLite answers with the mode now in force, and a refused change can come back as a row
      // with the old mode, so the text is compared too.
      SqliteStatement mode(db, "PRAGMA journal_mode=WAL");
      const bool wal = mode && sqlite3_step(mode.get()) == SQLITE_ROW &&
                       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal") == 0;
      if (!wal) failure = sqliteOpenFailure(db, file, "create");
    }
  }
  sqlite3_close_v2(db);
  return failure;
}

std::optional<StoreOpenFailure> createWholeFile(const std::string& file, int pageSize) {
  std::string temp = file + ".new-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errnoFailure(errno, file, "create");
  ::close(fd);
  if (auto failure = writeFirstPage(temp, file, pageSize)) {
    removeWithSiblings(temp);
    return failure;
  }
  // Never over a file another start made meanwhile: that one is opened
  // instead. A link where the file system has them, else a rename that
  // refuses to replace.
  const bool placed = ::link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST ||
                      ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0 ||
                      errno == EEXIST;
  // Saved first, because the unlink calls below may overwrite errno.
  const int error = errno;
  // After a link this takes away only the second name; after a rename the temporary name is
  // already gone.
  removeWithSiblings(temp);
  if (!placed) return errnoFailure(error, file, "create");
  syncFolderOf(file);
  return std::nullopt;
}

}  // namespace

bool sqliteFileIsSpecial(const std::string& file) {
  return file.empty() || file == ":memory:" || file.starts_with("file:");
}

std::optional<StoreOpenFailure> prepareSqliteFile(const std::string& file, int pageSize) {
  if (sqliteFileIsSpecial(file)) return std::nullopt;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    // Only ENOENT proves the file missing. With EACCES on a folder of the path, say, it may exist,
    // so nothing is created and the failure is readOnly.
    if (errno != ENOENT) return errnoFailure(errno, file, "open");
    return createWholeFile(file, pageSize);
  }
  if (S_ISDIR(info.st_mode)) {
    return StoreOpenFailure{.problem = StoreOpenProblem::notAFile, .file = file, .detail = "a folder is in its place"};
  }
  if (!S_ISREG(info.st_mode)) {
    return StoreOpenFailure{.problem = StoreOpenProblem::notAFile, .file = file, .detail = "not a file"};
  }
  // SQLite would take an empty file for a new database and open it without complaint.
  if (info.st_size == 0) {
    return StoreOpenFailure{.problem = StoreOpenProblem::damaged, .file = file, .detail = "the file is empty"};
  }
  return std::nullopt;
}

}  // namespace tamberlo
