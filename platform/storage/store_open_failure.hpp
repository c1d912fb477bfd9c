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
// write (a file SQLite could open only for reading is refused) and the
// whole file reads as a database (a quick check of every page, which stops
// at the first fault, or the verdict of the check run ahead of the open,
// see sqlite_file_check.hpp). Nothing when the file can be used.
std::optional<StoreOpenFailure> checkOpenedSqliteFile(sqlite3* db, const std::string& file);

// Creates a missing database file readable by its owner alone; SQLite gives
// its -wal and -shm files the database's mode, so they are too.
void createOwnerOnlyFile(const std::string& file);

}  // namespace tamberlo
