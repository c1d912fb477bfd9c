#pragma once

#include <functional>
#include <string>

namespace tamberlo::testing {

// SQLite's files as a failing disk would leave them, for every connection
// of the process: a file layer installed over the real one as SQLite's
// default, which passes everything through until told otherwise. A fault
// touches the files whose path starts with the text given (a database and
// its -wal and -shm files); an empty text touches every file. The stores
// under test open their files as the program does, unaware of it; a
// connection keeps the layer it was opened with, so install the layer
// (installed()) before the stores open their files.
class SqliteFileFaults {
 public:
  // The process's one layer, installed at the first call.
  static SqliteFileFaults& installed();

  // The next write to a matching file fails with `code` (SQLITE_FULL, SQLITE_IOERR_WRITE, ...).
  void failNextWrite(const std::string& file, int code);
  // Every write to a matching file fails with `code` until heal().
  void failEveryWrite(const std::string& file, int code);
  // A nearly full disk: writes to matching files take `bytes` in all, and
  // each write that no longer fits fails with SQLITE_FULL until heal().
  void leaveRoomFor(const std::string& file, long long bytes);
  // Every read of a matching file fails with `code` until heal().
  void failEveryRead(const std::string& file, int code);
  // A matching database opens for reading only, as SQLite opens a file it may not write.
  void openReadOnly(const std::string& file);
  // No new file can be made (nor one removed) where the path matches, as in a
  // folder that may not be written.
  void refuseNewFiles(const std::string& file);
  // Calls `written` after each write to a matching file has passed, on the
  // writing thread: a kill test marks each as a step, to kill inside a
  // transaction.
  void watchWrites(const std::string& file, std::function<void()> written);
  // Every fault and watch is gone.
  void heal();
  // Writes refused since the layer was installed.
  int refusedWrites() const;

 private:
  SqliteFileFaults();
};

// Heals the layer at the end of a scope, so that a failing test leaves no
// fault to the next one.
struct HealSqliteFilesOnExit {
  ~HealSqliteFilesOnExit() { SqliteFileFaults::installed().heal(); }
};

}  // namespace tamberlo::testing
