/*
 * Turns a typed value into the two parts of a preferences row: a type name looked up by the
 * variant's index, and a bound statement parameter. Both variant types go through one template, so
 * a value is written alike whichever of them carries it.
 */
#include "platform/storage/sqlite_value.hpp"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

namespace tamberlo {
namespace {

// Both variants list their types in the same order.
constexpr const char* kSqliteTypeNames[] = {"string", "bool", "int", "double", "string_list"};

void bindValueText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call. The JSON text bound below is a
  // temporary that is gone before the statement can step.
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

template <class Value>
void bindVariant(sqlite3_stmt* stmt, int index, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, SharedText>) {
          bindValueText(stmt, index, *v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          bindValueText(stmt, index, v);
        } else if constexpr (std::is_same_v<V, bool>) {
          sqlite3_bind_int(stmt, index, v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          sqlite3_bind_int64(stmt, index, v);
        } else if constexpr (std::is_same_v<V, double>) {
          sqlite3_bind_double(stmt, index, v);  // NaN is stored as NULL
        } else {
          // What remains is the string list, stored as the text of a JSON array: a and b become
          // ["a","b"].
          bindValueText(stmt, index, nlohmann::ordered_json(v).dump());
        }
      },
      value);
}

}  // namespace

const char* sqliteTypeName(const StoredValue& value) { return kSqliteTypeNames[value.index()]; }
const char* sqliteTypeName(const PreferenceValue& value) { return kSqliteTypeNames[value.index()]; }
void bindSqliteValue(sqlite3_stmt* stmt, int index, const StoredValue& value) { bindVariant(stmt, index, value); }
void bindSqliteValue(sqlite3_stmt* stmt, int index, const PreferenceValue& value) { bindVariant(stmt, index, value); }

}  // namespace tamberlo
