/*
 * Collects integer preferences under a key prefix from a SQLite file that may not read to its end.
 * A key range query runs first, and a scan that uses no index follows only if it fails. Both fill
 * one map, so rows read before a failure are kept.
 */
#include "platform/storage/sqlite_preferences_salvage.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "platform/storage/sqlite_statement.hpp"

namespace tamberlo {
namespace {

constexpr const char* kByKeyIndex =
    "SELECT key, value FROM preferences WHERE key >= ?1 AND key < ?2 AND type = 'int' ORDER BY key";
constexpr const char* kRowByRow =
    "SELECT key, value FROM preferences NOT INDEXED WHERE type = 'int' AND substr(key, 1, length(?1)) = ?1";

// Above every key with the prefix: the prefix and the byte 0xFF, which no
// UTF-8 text holds.
std::string pastPrefix(std::string_view prefix) { return std::string(prefix) + "\xff"; }

// True when the rows were read to the end.
bool readInto(sqlite3* db, const char* sql, std::string_view prefix, std::map<std::string, int64_t>& found) {
  SqliteStatement select(db, sql);
  if (!select) return false;
  const std::string upper = pastPrefix(prefix);
  // SQLITE_STATIC makes no copy: prefix and upper must stay alive while the statement is stepped.
  sqlite3_bind_text64(select.get(), 1, prefix.data(), prefix.size(), SQLITE_STATIC, SQLITE_UTF8);
  // The row-by-row query has only ?1, so the upper bound is bound for the range query alone.
  if (sqlite3_bind_parameter_count(select.get()) >= 2) {
    sqlite3_bind_text64(select.get(), 2, upper.data(), upper.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (key == nullptr) continue;
    const std::string name(key, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
    if (!name.starts_with(prefix)) continue;
    const int64_t value = sqlite3_column_int64(select.get(), 1);
    auto [at, added] = found.emplace(name, value);
    // The second pass can meet a key again; the larger value stays, so 7 and then 5 leaves 7.
    if (!added) at->second = std::max(at->second, value);
  }
  return rc == SQLITE_DONE;
}

}  // namespace

std::map<std::string, int64_t> salvageIntPreferences(const std::string& file, std::string_view prefix) {
  std::map<std::string, int64_t> found;
  sqlite3* db = nullptr;
  const bool opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  // A failed open can still hand back a handle, so it is owned before the early return.
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(db, sqlite3_close_v2);
  if (!opened) return found;
  if (!readInto(db, kByKeyIndex, prefix, found)) readInto(db, kRowByRow, prefix, found);
  return found;
}

}  // namespace tamberlo
