#pragma once

#include <optional>
#include <string>

#include "platform/storage/store_open_failure.hpp"

struct sqlite3;

namespace tamberlo {

// The whole-file check of a store's SQLite file reads every page: a second
// or two on a year of sales. A file that ended cleanly needs none
// (sqlite_clean_end.hpp); any other, after a crash or a change from
// outside, is checked ahead by the start, on a worker, while it shows that
// it is waiting, and the store that opens the file next takes the verdict
// instead of reading every page again on the loop (checkOpenedSqliteFile).
// A verdict serves one open, and only while the file and its write-ahead
// log keep the size and time they had when checked.

// Checks `file` through a connection of its own and keeps the verdict; safe
// on any thread. Checks nothing for a missing file or one that ended
// cleanly; keeps no verdict for one that changed while it was checked, or
// for one that could not be read to the end for any cause but damage: its
// store then finds out for itself.
void checkSqliteFileAhead(const std::string& file);

// The verdict kept for `file`, taken: nothing when none is kept or the file
// changed since; else the failure, or none when the file is whole.
std::optional<std::optional<StoreOpenFailure>> takeSqliteFileVerdict(const std::string& file);

// The check itself, through an open connection: none when every page reads
// as a database (a quick check, which stops at the first fault).
std::optional<StoreOpenFailure> quickCheckSqliteFile(sqlite3* db, const std::string& file);

}  // namespace tamberlo
