#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/logger.hpp"
#include "platform/storage/ordered_values.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/sqlite_commit_connection.hpp"
#include "platform/storage/staged_values.hpp"
#include "platform/storage/store_open_failure.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tamberlo {

// Preferences in one SQLite file (WAL, synchronous=FULL, 1 KB pages for a
// new file). Each write is one transaction, durable before it answers true;
// values keep their type. Reads come from a copy loaded at open and
// refreshed by reload(), which fetches only what other connections changed
// since. Keys under an uncached prefix
// (large collections kept one row per key, read by their own scans) are not
// copied, nor listed at open: their keys and values are read from the file
// when asked for. At open the file is checked (checkOpenedSqliteFile: whole,
// unless it ended cleanly, and taking a write): a file that is damaged,
// cannot be written or did not load is closed untouched and its failure
// kept (openFailure), so that nothing is ever written into it; such a store
// answers every write false and never throws. A later write that fails is
// logged and answers false; one that finds damage stops every write after
// it, and the file is left unmarked at close (sqlite_clean_end.hpp). Texts
// under a prefix can be scanned on worker threads, each scan through a
// read-only connection of its own.
class SqlitePreferences : public Preferences {
 public:
  explicit SqlitePreferences(std::string path);
  // busyTimeout: how long a write waits for another connection's lock.
  SqlitePreferences(std::string path, Logger& logger, std::chrono::milliseconds busyTimeout = std::chrono::seconds(5),
                    std::vector<std::string> uncachedPrefixes = {});
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  // Why the file was not taken into use; nothing while it is open.
  const std::optional<StoreOpenFailure>& openFailure() const { return openFailure_; }

  std::optional<std::string> getString(std::string_view key) const override;
  std::shared_ptr<const std::string> getSharedString(std::string_view key) const override;
  std::optional<bool> getBool(std::string_view key) const override;
  std::optional<int64_t> getInt(std::string_view key) const override;
  std::optional<double> getDouble(std::string_view key) const override;
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;

  bool setString(std::string_view key, std::string_view value) override;
  bool setBool(std::string_view key, bool value) override;
  bool setInt(std::string_view key, int64_t value) override;
  bool setDouble(std::string_view key, double value) override;
  bool setStringList(std::string_view key, const std::vector<std::string>& value) override;
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override;

  bool remove(std::string_view key) override;
  bool containsKey(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  std::vector<std::string> keysWithPrefix(std::string_view prefix) const override;
  // Asked of the file: a store of a hundred thousand texts holds few others.
  std::optional<KeyScan> keysOfOtherTypesScan() const override;
  // The cursor is the row's place in the file, so a page costs its own rows.
  TextPage stringsWithPrefix(std::string_view prefix, int64_t from, size_t limit) const override;
  std::vector<TextScan> textScans(std::string_view prefix, int64_t from, size_t parts) const override;
  void reload() override;
  // On a worker, through a connection of its own; the copy learns of the
  // commit on the loop.
  Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string> removals) override;
  Future<bool> commitValues(Scheduler& scheduler, std::vector<std::pair<std::string, PreferenceValue>> entries,
                            std::vector<std::string> removals) override;
  // Each write, on the loop or on a worker, takes what waits into its own
  // transaction; what is left at close is stored then.
  bool stage(std::string_view key, PreferenceValue value) override;
  bool stageOver(std::string_view key, std::string text, std::string over) override;
  bool commitStaged() override;
  bool hasStaged() const override { return !staged_->empty(); }

 private:
  template <class Value>
  Future<bool> commitOffLoop(Scheduler& scheduler, std::vector<std::pair<std::string, Value>> entries,
                             std::vector<std::string> removals);
  void open(std::chrono::milliseconds busyTimeout);
  // Closes the file untouched, keeping why.
  void refuse(StoreOpenFailure failure);
  bool writable() const { return db_ != nullptr && !damaged_; }
  void noticeDamage() const;
  bool schemaIsCurrent();
  void close();
  bool execute(const char* sql);
  // As execute, but a failure closes the file with its failure kept.
  bool prepareStep(const char* sql);
  std::optional<int64_t> queryInt(const char* sql);
  bool loadAll();
  bool loadChanged();
  bool dropRemovedKeys();
  bool dropOutdatedStaged();
  bool upsert(std::string_view key, const StoredValue& value);
  // Inside a write's transaction.
  bool upsertStaged();
  bool put(std::string_view key, StoredValue value);
  // Gives back the cached value it replaces.
  std::optional<StoredValue> remember(std::string_view key, StoredValue value);
  bool uncached(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> cachedRanges() const;
  std::optional<std::vector<std::pair<int64_t, std::string>>> keysInRange(std::string_view lower,
                                                                          std::string_view upper) const;
  std::vector<std::string> storedKeysWithPrefix(std::string_view prefix) const;
  std::optional<StoredValue> valueOf(std::string_view key) const;
  void fail(std::string_view what) const;
  void takeOwnCommit(SqliteCommitConnection::Clock clock);

  std::string path_;
  Logger& logger_;
  std::optional<StoreOpenFailure> openFailure_;
  // A read or write found a page that is not a database.
  mutable bool damaged_ = false;
  std::vector<std::string> uncachedPrefixes_;
  std::shared_ptr<SqliteCommitConnection> committer_;
  // Told to commits still on their way when this store goes.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  sqlite3* db_ = nullptr;
  // Prepared once: the hot paths run them for every row.
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  OrderedValues cache_;
  bool loaded_ = false;
  int64_t dataVersion_ = 0;
  // The change clock as of the last load: rows stamped later are new to us.
  int64_t clockSeen_ = 0;
  // Values that wait for the next write, by key; commits on workers read them.
  std::shared_ptr<StagedValues> staged_ = std::make_shared<StagedValues>();
};

}  // namespace tamberlo
