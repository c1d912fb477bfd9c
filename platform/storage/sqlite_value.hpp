#pragma once

#include "platform/storage/preference_value.hpp"

struct sqlite3_stmt;

namespace tamberlo {

// A typed value as a preferences row holds it: the name of its type in the
// type column and the value bound in the value column. Every connection to
// the file writes through these, so a value reads back with its own type.
const char* sqliteTypeName(const StoredValue& value);
const char* sqliteTypeName(const PreferenceValue& value);
void bindSqliteValue(sqlite3_stmt* stmt, int index, const StoredValue& value);
void bindSqliteValue(sqlite3_stmt* stmt, int index, const PreferenceValue& value);

}  // namespace tamberlo
