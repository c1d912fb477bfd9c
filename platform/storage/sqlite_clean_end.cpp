/*
 * Judges whether a database file is as it was left by comparing a stamp saved beside it with its
 * present one, and remembers, for the life of the process, which files were seen damaged. A noted
 * file is refused a mark until its note is dropped.
 */
#include "platform/storage/sqlite_clean_end.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/files/durable_write.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/text_file.hpp"
#include "platform/storage/sqlite_file_stamp.hpp"

namespace tamberlo {
namespace {

// Keyed by device and inode, not by path, so two paths to one file share a note.
struct DamagedFiles {
  std::mutex mutex;
  std::set<std::pair<dev_t, ino_t>> byFile;
};

DamagedFiles& damagedFiles() {
  static DamagedFiles files;
  return files;
}

std::optional<std::pair<dev_t, ino_t>> fileIdOf(const std::string& file) {
  const auto stamp = sqliteFileStampOf(file);
  if (!stamp) return std::nullopt;
  return std::pair{stamp->device, stamp->inode};
}

bool setTimeASecondBack(const std::string& file) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  now.tv_sec -= 1;
  // UTIME_OMIT leaves the access time alone; the second entry is the modification time.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, now};
  return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

}  // namespace

std::filesystem::path sqliteCleanEndMark(const std::string& file) { return file + "-clean"; }

bool sqliteFileEndedCleanly(const std::string& file) {
  std::optional<std::string> mark;
  try {
    mark = readUtf8File(sqliteCleanEndMark(file));
  } catch (const std::exception&) {
    return false;
  }
  if (!mark) return false;
  const auto marked = parseSqliteFileStamp(*mark);
  // `marked` is tested first because two empty optionals compare equal: an unparsable mark would
  // otherwise fit a file that has no stamp.
  return marked && marked == sqliteFileStampOf(file);
}

void clearSqliteCleanEnd(const std::string& file) {
  std::error_code ignored;
  std::filesystem::remove(sqliteCleanEndMark(file), ignored);
}

void markSqliteCleanEnd(const std::string& file) {
  if (sqliteFileSeenDamaged(file) || !setTimeASecondBack(file)) return;
  // Taken after the time was set back, so the mark describes the file as it now stands.
  const auto stamp = sqliteFileStampOf(file);
  if (!stamp) return;
  try {
    writeFileAtomically(sqliteCleanEndMark(file), sqliteFileStampText(*stamp), FileAccess::ownerOnly);
  } catch (const FileSystemError&) {
    // Unmarked: checked whole at the next open.
  }
}

void noteSqliteFileDamaged(const std::string& file) {
  const auto id = fileIdOf(file);
  if (!id) return;
  auto& damaged = damagedFiles();
  // The file was looked up before this, so no disk access happens under the lock.
  std::lock_guard lock(damaged.mutex);
  damaged.byFile.insert(*id);
}

bool sqliteFileSeenDamaged(const std::string& file) {
  const auto id = fileIdOf(file);
  if (!id) return false;
  auto& damaged = damagedFiles();
  std::lock_guard lock(damaged.mutex);
  return damaged.byFile.contains(*id);
}

void forgetSqliteFileDamage(const std::string& file) {
  const auto id = fileIdOf(file);
  if (!id) return;
  auto& damaged = damagedFiles();
  std::lock_guard lock(damaged.mutex);
  damaged.byFile.erase(*id);
}

bool isSqliteDamageCode(int code) {
  // Extended codes keep the primary one in their low byte: SQLITE_CORRUPT_INDEX is 779, or 3 * 256
  // + 11, and masking leaves 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace tamberlo
