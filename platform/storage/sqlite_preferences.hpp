#pragma once

#include <chrono>
#include <string>

#include "platform/log/logger.hpp"
#include "platform/storage/ordered_values.hpp"
#include "platform/storage/preferences.hpp"

struct sqlite3;

namespace tamberlo {

// Preferences in one SQLite file (WAL, synchronous=FULL). Each write is one
// transaction, durable before it answers true; values keep their type. Reads
// come from a copy loaded at open and refreshed by reload(). A file that
// cannot be opened or written is logged and answers false, never throws.
class SqlitePreferences : public Preferences {
 public:
  explicit SqlitePreferences(std::string path);
  // busyTimeout: how long a write waits for another connection's lock.
  SqlitePreferences(std::string path, Logger& logger,
                    std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  bool isOpen() const { return db_ != nullptr; }

  std::optional<std::string> getString(std::string_view key) const override;
  std::optional<bool> getBool(std::string_view key) const override;
  std::optional<int64_t> getInt(std::string_view key) const override;
  std::optional<double> getDouble(std::string_view key) const override;
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const override;

  bool setString(std::string_view key, std::string_view value) override;
  bool setBool(std::string_view key, bool value) override;
  bool setInt(std::string_view key, int64_t value) override;
  bool setDouble(std::string_view key, double value) override;
  bool setStringList(std::string_view key, const std::vector<std::string>& value) override;

  bool remove(std::string_view key) override;
  bool containsKey(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  void reload() override;

 private:
  void open(std::chrono::milliseconds busyTimeout);
  void close();
  bool execute(const char* sql);
  bool put(std::string_view key, PreferenceValue value);
  void fail(std::string_view what);

  std::string path_;
  Logger& logger_;
  sqlite3* db_ = nullptr;
  OrderedValues cache_;
};

}  // namespace tamberlo
