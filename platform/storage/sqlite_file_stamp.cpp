/*
 * Takes a stamp of a database file and its log from stat, and turns stamps into text and back.
 * Writer and parser must keep the same fields in the same order.
 */
#include "platform/storage/sqlite_file_stamp.hpp"

#include <sys/stat.h>

#include <sstream>

namespace tamberlo {
namespace {

constexpr const char* kStampForm = "sqlite-file-stamp-v1";

int64_t stampTimeNs(const struct stat& info) {
  // Widened before multiplying: 5 s and 7 ns give 5'000'000'007.
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

}  // namespace

std::optional<SqliteFileStamp> sqliteFileStampOf(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  SqliteFileStamp stamp{
      .device = info.st_dev, .inode = info.st_ino, .size = info.st_size, .modifiedNs = stampTimeNs(info)};
  struct stat log {};
  // A missing or empty log leaves both log fields at 0, so the two cases compare equal.
  if (::stat((file + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
    stamp.logSize = log.st_size;
    stamp.logModifiedNs = stampTimeNs(log);
  }
  return stamp;
}

std::string sqliteFileStampText(const SqliteFileStamp& stamp) {
  std::ostringstream text;
  text << kStampForm << ' ' << stamp.device << ' ' << stamp.inode << ' ' << stamp.size << ' ' << stamp.modifiedNs << ' '
       << stamp.logSize << ' ' << stamp.logModifiedNs << '\n';
  return text.str();
}

std::optional<SqliteFileStamp> parseSqliteFileStamp(const std::string& text) {
  std::istringstream in(text);
  std::string form;
  SqliteFileStamp stamp;
  in >> form >> stamp.device >> stamp.inode >> stamp.size >> stamp.modifiedNs >> stamp.logSize >> stamp.logModifiedNs;
  // A missing or non-numeric field fails the stream.
  if (!in || form != kStampForm) return std::nullopt;
  std::string rest;
  // The closing newline is skipped as white space; a further word refuses the text.
  if (in >> rest) return std::nullopt;
  return stamp;
}

}  // namespace tamberlo
