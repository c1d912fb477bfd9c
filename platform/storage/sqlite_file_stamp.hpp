#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tamberlo {

// What tells a database file changed: which file it is, its size and its
// time, and the same of its write-ahead log (an empty log counts as none).
struct SqliteFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  off_t logSize = 0;
  int64_t logModifiedNs = 0;

  bool operator==(const SqliteFileStamp&) const = default;
};

// The stamp of a regular file as it is now; none when there is none.
std::optional<SqliteFileStamp> sqliteFileStampOf(const std::string& file);

// One line of text, and back; a text of any other shape gives none.
std::string sqliteFileStampText(const SqliteFileStamp& stamp);
std::optional<SqliteFileStamp> parseSqliteFileStamp(const std::string& text);

}  // namespace tamberlo
