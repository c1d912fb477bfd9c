/*
 * Opens a database, prepares one upsert and runs it for each put, outside any explicit
 * transaction, so SQLite commits every row on its own.
 */
#pragma once
// A bare SQLite table in WAL mode with synchronous=FULL, as the preferences
// file is: the yardstick of one durable write.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tamberlo::bench {

class RawTable {
 public:
  explicit RawTable(const std::filesystem::path& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, v TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO t (k, v) VALUES (?, ?)", -1, &insert_, nullptr);
  }
  ~RawTable() {
    // The statement goes first: sqlite3_close refuses a connection that still has one unfinalized.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  RawTable(const RawTable&) = delete;
  RawTable& operator=(const RawTable&) = delete;

  void put(const std::string& key, const std::string& value) {
    sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert_);
    // A stepped statement has to be reset before the next put can bind to it.
    sqlite3_reset(insert_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

}  // namespace tamberlo::bench
