#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/preference_value.hpp"
#include "platform/storage/staged_values.hpp"

struct sqlite3;

namespace tamberlo {

// A connection of its own to a preferences file, for commits made on a
// worker thread: the file's sync then holds the worker, not the loop. Opens
// the file at its first commit; one commit at a time, from any thread.
// Moving the log into the file after a large commit takes as long as the
// commit itself, so it is done here on a worker, after the commit has
// answered, for this connection's commits and the loop's alike.
class SqliteCommitConnection : public std::enable_shared_from_this<SqliteCommitConnection> {
 public:
  SqliteCommitConnection(std::string path, std::chrono::milliseconds busyTimeout)
      : path_(std::move(path)), busyTimeout_(busyTimeout) {}
  ~SqliteCommitConnection();
  SqliteCommitConnection(const SqliteCommitConnection&) = delete;
  SqliteCommitConnection& operator=(const SqliteCommitConnection&) = delete;

  // The file's change clock just before and just after a commit.
  struct Clock {
    int64_t before = 0;
    int64_t after = 0;
  };

  using Values = std::vector<std::pair<std::string, PreferenceValue>>;
  // The values that wait for a write, asked for once the transaction holds
  // the file: what waits then, however long the commit waited for the lock.
  using Waiting = std::function<std::vector<StagedValues::Entry>()>;
  // Stores the values that wait (`staged`), then the entries, and removes
  // the keys, in one transaction, durable when it answers true; on false
  // nothing changed and `error` says why (damage found is noted, see
  // sqlite_clean_end.hpp). Each value keeps its type; a text is stored as one.
  bool commit(const std::vector<std::pair<std::string, std::string>>& entries, const std::vector<std::string>& removals,
              const Waiting& staged, std::string& error, Clock& clock);
  bool commit(const Values& entries, const std::vector<std::string>& removals, const Waiting& staged,
              std::string& error, Clock& clock);

  // For sqlite3_wal_hook with this connection as its argument: once the
  // log has grown past SQLite's usual checkpoint size, copies it into the
  // file on a worker.
  static int checkpointWhenLarge(void* connection, struct sqlite3* db, const char* name, int logFrames);

  // The store closed cleanly: this connection, the file's last (a commit or
  // checkpoint still on a worker holds it), marks the file once it closes,
  // and then sets `marked`.
  void markCleanEndAtClose(std::shared_ptr<std::atomic<bool>> marked) { marked_ = std::move(marked); }

 private:
  void checkpointOnWorker();
  bool open(std::string& error);
  template <class Value>
  bool commitEntries(const std::vector<std::pair<std::string, Value>>& entries,
                     const std::vector<std::string>& removals, const Waiting& staged, std::string& error, Clock& clock);
  template <class Value>
  bool run(const std::vector<std::pair<std::string, Value>>& entries, const std::vector<std::string>& removals,
           const Waiting& staged, Clock& clock);
  std::optional<int64_t> clockNow();

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::atomic<bool> checkpointPending_ = false;
  std::shared_ptr<std::atomic<bool>> marked_;
};

}  // namespace tamberlo
