#pragma once

#include <filesystem>
#include <string>

namespace tamberlo {

// Whether a store's file is as a run of this program left it at a clean
// end. The whole-file check reads every page, a second or two on a year of
// sales; a file that ended cleanly and was not touched since is taken
// without it. A store marks its file at a clean close, with the file's
// stamp (sqlite_file_stamp.hpp) beside it in "<file>-clean", and the mark
// is cleared at the next open: after a crash, a power cut or any change to
// the file since (another program, a copy, a cut), there is no mark that
// fits and the file is checked whole. Damage found while the file is in
// use (a read or write that finds a page that is not a database) is
// noted, and a file noted so is never marked.

// The mark beside the file.
std::filesystem::path sqliteCleanEndMark(const std::string& file);

// True when the mark fits the file as it is now.
bool sqliteFileEndedCleanly(const std::string& file);

// Removes the mark, if any: the file is in use.
void clearSqliteCleanEnd(const std::string& file);

// After the store's last connection closed: marks the file, unless damage
// was noted in it. The file's time is set a second back first, so that any
// later write, which sets it to the present, is told from the mark however
// soon it comes. Best effort: a file left unmarked is checked at its next open.
void markSqliteCleanEnd(const std::string& file);

// Notes damage found in the file while in use (from any thread), and
// whether some was. The note belongs to the file itself, so a fresh file
// made in its place after it was set aside starts without one; a file
// found whole at open drops it, so does one that got a removed file's
// number on the disk.
void noteSqliteFileDamaged(const std::string& file);
bool sqliteFileSeenDamaged(const std::string& file);
void forgetSqliteFileDamage(const std::string& file);

// Whether an SQLite result code says the file is not a whole database.
bool isSqliteDamageCode(int code);

}  // namespace tamberlo
