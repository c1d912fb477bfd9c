#pragma once

#include <optional>
#include <string>

#include "platform/storage/store_open_failure.hpp"

namespace tamberlo {

// Readies a store's file before SQLite opens it. Only a missing file is a
// first start: it is made whole, its first page written in the write-ahead
// log mode under a temporary name and then linked into place, so that the
// program never leaves an empty file, not even on a full disk. An empty
// file is therefore a damaged one, and a folder (or anything else but a
// file) in its place is refused as such. `pageSize` 0 keeps SQLite's own.
// Nothing when the file can be opened; ":memory:" and URIs pass untouched.
std::optional<StoreOpenFailure> prepareSqliteFile(const std::string& file, int pageSize);

// Whether SQLite may create `file` itself (a name that is not a file).
bool sqliteFileIsSpecial(const std::string& file);

}  // namespace tamberlo
