/*
 * Puts a SQLite file layer over the default one and decides, call by call, whether to answer with
 * a planned fault or pass the call on. The public methods store faults in one mutex-guarded book.
 * faultOpen gives each file it opens the method table whose read, write and fetch functions look
 * in that book, while faultOpen and faultDelete consult it themselves. Since the book is read at
 * each call, a fault set later also reaches files that are already open through this layer. The
 * layer has to be installed before a connection opens, or that connection bypasses it.
 */
#include "tests/support/sqlite_file_faults.hpp"

#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tamberlo::testing {
namespace {

// One fault: the files it touches and the code it answers.
struct FileFault {
  // A path prefix, not a whole name: "/t/prefs.sqlite" also covers "/t/prefs.sqlite-wal", and
  // equally "/t/prefs.sqlite2".
  std::string file;
  int code = SQLITE_OK;
  // SQLite opens some temporary files without a name; their null path matches no fault, not even
  // one with an empty text.
  bool matches(const char* path) const { return path != nullptr && std::string_view(path).starts_with(file); }
};

// Each kind of fault has one slot, so setting a kind again replaces its earlier file and code.
// Different kinds can be active together. The mutex guards every field, as connections on several
// threads share the book.
struct FaultBook {
  std::mutex mutex;
  std::optional<FileFault> nextWrite;
  std::optional<FileFault> everyWrite;
  std::optional<FileFault> everyRead;
  std::optional<FileFault> readOnly;
  std::optional<FileFault> noNewFiles;
  std::optional<FileFault> room;
  // Has a meaning only while `room` is set; leaveRoomFor() sets both under one lock.
  long long roomLeft = 0;
  std::optional<FileFault> watched;
  std::function<void()> written;
  int refused = 0;

  // The code a write of `amount` bytes to `path` fails with, or SQLITE_OK.
  int writeFault(const char* path, int amount) {
    std::lock_guard lock(mutex);
    // The order decides which fault wins: a full disk first, then everyWrite, then nextWrite. A
    // one-shot fault therefore stays armed while another one refuses the write.
    int code = roomFault(path, amount);
    if (code == SQLITE_OK && everyWrite && everyWrite->matches(path)) {
      code = everyWrite->code;
    } else if (code == SQLITE_OK && nextWrite && nextWrite->matches(path)) {
      code = nextWrite->code;
      // Spent under the same lock that matched it, so two threads writing at once cannot both take
      // the one fault.
      nextWrite.reset();
    }
    if (code != SQLITE_OK) ++refused;
    return code;
  }
  // With the lock held.
  int roomFault(const char* path, int amount) {
    if (!room || !room->matches(path)) return SQLITE_OK;
    // A refused write uses up nothing. With 10000 bytes left, two writes of 4096 leave 1808; a
    // third is refused, yet a write of 24 still passes and leaves 1784. The offset plays no part,
    // so overwriting old pages costs room too.
    if (amount > roomLeft) return SQLITE_FULL;
    roomLeft -= amount;
    return SQLITE_OK;
  }
  int readFault(const char* path) {
    std::lock_guard lock(mutex);
    return everyRead && everyRead->matches(path) ? everyRead->code : SQLITE_OK;
  }
  bool matchesReadOnly(const char* path) {
    std::lock_guard lock(mutex);
    return readOnly && readOnly->matches(path);
  }
  bool matchesNoNewFiles(const char* path) {
    std::lock_guard lock(mutex);
    return noNewFiles && noNewFiles->matches(path);
  }
  // Hands out a copy, so that the caller runs it after the lock is released. A watcher that sets
  // or heals a fault would otherwise lock the same non-recursive mutex twice.
  std::function<void()> watcherOf(const char* path) {
    std::lock_guard lock(mutex);
    return watched && watched->matches(path) ? written : nullptr;
  }
};

FaultBook& faultBook() {
  static FaultBook book;
  return book;
}

// Filled in by installFaultLayer() before the fault layer is registered; the file functions below
// rely on it.
sqlite3_vfs* realLayer = nullptr;
sqlite3_vfs faultLayer;
sqlite3_io_methods faultFileMethods;

// Our file, followed in memory by the real layer's own.
struct FaultFile {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file*, and faultFileOf()
  // casts that pointer back.
  sqlite3_file base;
  const char* path;
  // The real layer's file begins right behind this struct, in the extra bytes that
  // installFaultLayer() asks for through szOsFile.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* faultFileOf(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return faultFileOf(file)->real(); }

int faultClose(sqlite3_file* file) { return realOf(file)->pMethods->xClose(realOf(file)); }
int faultRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  // SQLITE_OK is zero, so only a real fault code returns here, with the buffer left untouched.
  if (const int code = faultBook().readFault(faultFileOf(file)->path)) return code;
  return realOf(file)->pMethods->xRead(realOf(file), data, amount, offset);
}
int faultWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  // A refused write never reaches the real file, so nothing is written in part.
  if (const int code = faultBook().writeFault(faultFileOf(file)->path, amount)) return code;
  const int rc = realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
  // Runs after the bytes have reached the real layer and only if it accepted them. A watcher that
  // ends the process here leaves this write done and the following ones undone.
  if (const auto watcher = faultBook().watcherOf(faultFileOf(file)->path); watcher && rc == SQLITE_OK) watcher();
  return rc;
}
int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int faultSync(sqlite3_file* file, int flags) { return realOf(file)->pMethods->xSync(realOf(file), flags); }
int faultFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int faultLock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xLock(realOf(file), level); }
int faultUnlock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xUnlock(realOf(file), level); }
int faultCheckReservedLock(sqlite3_file* file, int* out) {
  return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int faultFileControl(sqlite3_file* file, int op, void* arg) {
  return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int faultSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
int faultDeviceCharacteristics(sqlite3_file* file) {
  return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}
int faultShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}
void faultShmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
  return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
// A mapped read would pass a read fault by: none is handed out then.
int faultFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  if (faultBook().readFault(faultFileOf(file)->path) != SQLITE_OK) {
    *out = nullptr;
    // A null page with SQLITE_OK tells SQLite to fall back on xRead, and faultRead() then answers
    // the fault's code.
    return SQLITE_OK;
  }
  return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int faultUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page);
}

// Asks the real layer; a failed check counts as "not there".
bool fileExists(const char* path) {
  int found = 0;
  return realLayer->xAccess(realLayer, path, SQLITE_ACCESS_EXISTS, &found) == SQLITE_OK && found != 0;
}

int faultOpen(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags) {
  FaultBook& book = faultBook();
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
  // file is open.
  file->pMethods = nullptr;
  // SQLite passes the create flag for databases that already exist too, hence the look at the
  // disk: existing files still open, only new ones are refused.
  if (path != nullptr && (flags & SQLITE_OPEN_CREATE) != 0 && book.matchesNoNewFiles(path) && !fileExists(path)) {
    return SQLITE_CANTOPEN;
  }
  if (path != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0 && (flags & SQLITE_OPEN_READWRITE) != 0 &&
      book.matchesReadOnly(path)) {
    // The create flag goes as well, since it is valid only together with read-write. Only the main
    // database is changed here; its journal and WAL files keep the flags SQLite asked for.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  FaultFile* ours = faultFileOf(file);
  const int rc = realLayer->xOpen(realLayer, path, ours->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  // The pointer is kept without a copy: SQLite guarantees that the name passed to xOpen stays
  // valid until xClose.
  ours->path = path;
  ours->base.pMethods = &faultFileMethods;
  return SQLITE_OK;
}

int faultDelete(sqlite3_vfs*, const char* path, int syncDir) {
  // Refused before looking at the disk, so journals and WAL files under the prefix cannot be
  // removed either.
  if (faultBook().matchesNoNewFiles(path)) return SQLITE_IOERR_DELETE;
  return realLayer->xDelete(realLayer, path, syncDir);
}

void installFaultLayer() {
  if (sqlite3_initialize() != SQLITE_OK) throw std::runtime_error("sqlite3_initialize failed");
  realLayer = sqlite3_vfs_find(nullptr);
  if (realLayer == nullptr || realLayer->iVersion < 3) throw std::runtime_error("no default SQLite file layer");
  // Starting from a copy keeps the real functions and their pAppData for whatever is not replaced
  // below.
  faultLayer = *realLayer;
  // The link belongs to SQLite's own list of layers, which sets it at registration.
  faultLayer.pNext = nullptr;
  faultLayer.zName = "tamberlo-file-faults";
  // SQLite allocates this many bytes per file; both FaultFile and the real layer's file must fit,
  // one behind the other.
  faultLayer.szOsFile = static_cast<int>(sizeof(FaultFile)) + realLayer->szOsFile;
  faultLayer.xOpen = faultOpen;
  faultLayer.xDelete = faultDelete;
  faultFileMethods = sqlite3_io_methods{
      .iVersion = 3,
      .xClose = faultClose,
      .xRead = faultRead,
      .xWrite = faultWrite,
      .xTruncate = faultTruncate,
      .xSync = faultSync,
      .xFileSize = faultFileSize,
      .xLock = faultLock,
      .xUnlock = faultUnlock,
      .xCheckReservedLock = faultCheckReservedLock,
      .xFileControl = faultFileControl,
      .xSectorSize = faultSectorSize,
      .xDeviceCharacteristics = faultDeviceCharacteristics,
      .xShmMap = faultShmMap,
      .xShmLock = faultShmLock,
      .xShmBarrier = faultShmBarrier,
      .xShmUnmap = faultShmUnmap,
      .xFetch = faultFetch,
      .xUnfetch = faultUnfetch,
  };
  // The 1 makes this the default layer, which is how connections that name no layer come to use
  // it.
  if (sqlite3_vfs_register(&faultLayer, 1) != SQLITE_OK) throw std::runtime_error("cannot install the file layer");
}

}  // namespace

SqliteFileFaults::SqliteFileFaults() { installFaultLayer(); }

SqliteFileFaults& SqliteFileFaults::installed() {
  // A local static is built once even when threads race here. If the installation throws, the next
  // call tries again.
  static SqliteFileFaults faults;
  return faults;
}

void SqliteFileFaults::failNextWrite(const std::string& file, int code) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().nextWrite = FileFault{file, code};
}
void SqliteFileFaults::failEveryWrite(const std::string& file, int code) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().everyWrite = FileFault{file, code};
}
void SqliteFileFaults::leaveRoomFor(const std::string& file, long long bytes) {
  std::lock_guard lock(faultBook().mutex);
  // The code only fills the struct: roomFault() answers SQLITE_FULL by itself. In the same way,
  // openReadOnly(), refuseNewFiles() and watchWrites() use only the path of their fault.
  faultBook().room = FileFault{file, SQLITE_FULL};
  faultBook().roomLeft = bytes;
}
void SqliteFileFaults::failEveryRead(const std::string& file, int code) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().everyRead = FileFault{file, code};
}
void SqliteFileFaults::openReadOnly(const std::string& file) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().readOnly = FileFault{file, SQLITE_READONLY};
}
void SqliteFileFaults::refuseNewFiles(const std::string& file) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().noNewFiles = FileFault{file, SQLITE_CANTOPEN};
}
void SqliteFileFaults::watchWrites(const std::string& file, std::function<void()> written) {
  std::lock_guard lock(faultBook().mutex);
  faultBook().watched = FileFault{file, SQLITE_OK};
  faultBook().written = std::move(written);
}
void SqliteFileFaults::heal() {
  FaultBook& book = faultBook();
  // One lock for the whole reset, so no file call sees half of it. A database that was opened
  // read-only stays so until it is opened again, because its flags were settled in faultOpen().
  // The count of refused writes goes on.
  std::lock_guard lock(book.mutex);
  book.nextWrite.reset();
  book.everyWrite.reset();
  book.everyRead.reset();
  book.readOnly.reset();
  book.noNewFiles.reset();
  book.room.reset();
  book.watched.reset();
  book.written = nullptr;
}
// Counts the writes refused by the book; errors from the real layer are not among them.
int SqliteFileFaults::refusedWrites() const {
  std::lock_guard lock(faultBook().mutex);
  return faultBook().refused;
}

}  // namespace tamberlo::testing
