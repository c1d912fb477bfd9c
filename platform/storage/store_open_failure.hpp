#pragma once

#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace tamberlo {

// Why a store could not take its file into use.
enum class StoreOpenProblem {
  // The file is not a whole database: cut short, overwritten, or not one at all.
  damaged,
  // The file or its folder may not be written (or a file may not be made there).
  readOnly,
  // The disk has no room for what opening writes.
  full,
  // A folder, or anything else but a file, is where the file should be.
  notAFile,
  // Any other failure of the disk or the system.
  unavailable,
};

// A store's file that did not open, with SQLite's own words for it. The
// file was left as it was: nothing was written into it.
struct StoreOpenFailure {
  StoreOpenProblem problem = StoreOpenProblem::unavailable;
  std::string file;
  std::string detail;
};

// Thrown by a store that cannot stand without its file.
class StoreOpenError : public std::runtime_error {
 public:
  explicit StoreOpenError(StoreOpenFailure failure)
      : std::runtime_error("cannot open " + failure.file + ": " + failure.detail), failure_(std::move(failure)) {}
  const StoreOpenFailure& failure() const { return failure_; }

 private:
  StoreOpenFailure failure_;
};

// The problem an SQLite result code stands for.
StoreOpenProblem storeOpenProblemOf(int sqliteCode);

// The failure the connection's last error describes.
StoreOpenFailure sqliteOpenFailure(sqlite3* db, const std::string& file, const std::string& step);

// Checks a freshly opened connection before anything is written: it may
// write (a file SQLite could open only for reading is refused), the whole
// file reads as a database, and it takes a write. Whole is what a file
// that ended cleanly and was not touched since is taken for
// (sqlite_clean_end.hpp); any other file is checked page by page (a quick
// check, which stops at the first fault, or the verdict of the check run
// ahead of the open, see sqlite_file_check.hpp). The write is the open's
// first and changes nothing, so that a file that takes none (a full disk)
// is refused with nothing written into it. Nothing when the file can be
// used.
std::optional<StoreOpenFailure> checkOpenedSqliteFile(sqlite3* db, const std::string& file);

}  // namespace tamberlo
