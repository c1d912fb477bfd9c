#include "platform/storage/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log/stderr_logger.hpp"

namespace tamberlo {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " seq INTEGER PRIMARY KEY,"
    " key TEXT NOT NULL UNIQUE,"
    " type TEXT NOT NULL,"
    " value)";

constexpr const char* kUpsert =
    "INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

Logger& fallbackLogger() {
  static StderrLogger logger;
  return logger;
}

// One prepared statement, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void bindText(int index, std::string_view text) {
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt, column));
}

const char* typeName(const PreferenceValue& value) {
  static constexpr const char* kNames[] = {"string", "bool", "int", "double", "string_list"};
  return kNames[value.index()];
}

void bindValue(Statement& stmt, int index, const PreferenceValue& value) {
  sqlite3_stmt* s = stmt.get();
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          stmt.bindText(index, v);
        } else if constexpr (std::is_same_v<V, bool>) {
          sqlite3_bind_int(s, index, v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          sqlite3_bind_int64(s, index, v);
        } else if constexpr (std::is_same_v<V, double>) {
          sqlite3_bind_double(s, index, v);  // NaN is stored as NULL
        } else {
          stmt.bindText(index, nlohmann::ordered_json(v).dump());
        }
      },
      value);
}

std::optional<PreferenceValue> readValue(sqlite3_stmt* stmt, const std::string& type) {
  if (type == "string") return PreferenceValue(columnText(stmt, 2));
  if (type == "bool") return PreferenceValue(sqlite3_column_int(stmt, 2) != 0);
  if (type == "int") return PreferenceValue(static_cast<int64_t>(sqlite3_column_int64(stmt, 2)));
  if (type == "double") {
    if (sqlite3_column_type(stmt, 2) == SQLITE_NULL) {
      return PreferenceValue(std::numeric_limits<double>::quiet_NaN());
    }
    return PreferenceValue(sqlite3_column_double(stmt, 2));
  }
  if (type == "string_list") {
    auto json = nlohmann::ordered_json::parse(columnText(stmt, 2), nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const auto& item : json) {
      if (!item.is_string()) return std::nullopt;
      items.push_back(item.get<std::string>());
    }
    return PreferenceValue(std::move(items));
  }
  return std::nullopt;
}

}  // namespace

SqlitePreferences::SqlitePreferences(std::string path)
    : SqlitePreferences(std::move(path), fallbackLogger()) {}

SqlitePreferences::SqlitePreferences(std::string path, Logger& logger,
                                     std::chrono::milliseconds busyTimeout)
    : path_(std::move(path)), logger_(logger) {
  open(busyTimeout);
  reload();
}

SqlitePreferences::~SqlitePreferences() { close(); }

void SqlitePreferences::open(std::chrono::milliseconds busyTimeout) {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    fail("open");
    close();
    return;
  }
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL") ||
      !execute(kSchema)) {
    close();
  }
}

void SqlitePreferences::close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqlitePreferences::fail(std::string_view what) {
  std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
  logger_.debug("Preferences " + std::string(what) + " failed for " + path_ + ": " + message);
}

bool SqlitePreferences::execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  fail(sql);
  return false;
}

void SqlitePreferences::reload() {
  if (db_ == nullptr) return;
  Statement stmt(db_, "SELECT key, type, value FROM preferences ORDER BY seq");
  if (!stmt) {
    fail("reload");
    return;
  }
  OrderedValues fresh;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::string key = columnText(stmt.get(), 0);
    if (auto value = readValue(stmt.get(), columnText(stmt.get(), 1))) {
      fresh.put(key, std::move(*value));
    } else {
      logger_.debug("Preferences: unreadable value for key " + key + " in " + path_);
    }
  }
  if (rc != SQLITE_DONE) {
    fail("reload");
    return;
  }
  cache_ = std::move(fresh);
}

bool SqlitePreferences::put(std::string_view key, PreferenceValue value) {
  if (db_ == nullptr) return false;
  Statement stmt(db_, kUpsert);
  if (!stmt) {
    fail("write");
    return false;
  }
  stmt.bindText(1, key);
  stmt.bindText(2, typeName(value));
  bindValue(stmt, 3, value);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
    fail("write");
    return false;
  }
  cache_.put(key, std::move(value));
  return true;
}

bool SqlitePreferences::remove(std::string_view key) {
  if (db_ == nullptr) return false;
  Statement stmt(db_, "DELETE FROM preferences WHERE key = ?1");
  if (!stmt) {
    fail("remove");
    return false;
  }
  stmt.bindText(1, key);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
    fail("remove");
    return false;
  }
  cache_.erase(key);
  return true;
}

std::optional<std::string> SqlitePreferences::getString(std::string_view key) const {
  return preferenceAs<std::string>(cache_.find(key));
}
std::optional<bool> SqlitePreferences::getBool(std::string_view key) const {
  return preferenceAs<bool>(cache_.find(key));
}
std::optional<int64_t> SqlitePreferences::getInt(std::string_view key) const {
  return preferenceAs<int64_t>(cache_.find(key));
}
std::optional<double> SqlitePreferences::getDouble(std::string_view key) const {
  return preferenceAs<double>(cache_.find(key));
}
std::optional<std::vector<std::string>> SqlitePreferences::getStringList(
    std::string_view key) const {
  return preferenceAs<std::vector<std::string>>(cache_.find(key));
}

bool SqlitePreferences::setString(std::string_view key, std::string_view value) {
  return put(key, std::string(value));
}
bool SqlitePreferences::setBool(std::string_view key, bool value) { return put(key, value); }
bool SqlitePreferences::setInt(std::string_view key, int64_t value) { return put(key, value); }
bool SqlitePreferences::setDouble(std::string_view key, double value) { return put(key, value); }
bool SqlitePreferences::setStringList(std::string_view key,
                                      const std::vector<std::string>& value) {
  return put(key, value);
}

bool SqlitePreferences::containsKey(std::string_view key) const {
  return cache_.find(key) != nullptr;
}

std::vector<std::string> SqlitePreferences::keys() const { return cache_.keys(); }

}  // namespace tamberlo
