/*
 * Renames a database and its log files to a stamped name. The siblings go first and the database
 * last, so a failure at any step leaves only siblings to move back before the error is passed on.
 */
#include "platform/storage/sqlite_file_set_aside.hpp"

#include <utility>
#include <vector>

#include "platform/files/durable_write.hpp"
#include "platform/files/file_entries.hpp"

namespace tamberlo {

std::filesystem::path setAsideSqliteName(const std::filesystem::path& file, const std::string& stamp) {
  std::filesystem::path kept = file;
  kept.replace_filename(file.stem().string() + ".damaged-" + stamp + file.extension().string());
  return kept;
}

std::filesystem::path setAsideSqliteFile(const std::filesystem::path& file, const std::string& stamp) {
  const std::filesystem::path kept = setAsideSqliteName(file, stamp);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
  try {
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path sibling = file;
      sibling += suffix;
      // A sibling that does not exist is no error.
      if (entryTypeOf(sibling) != EntryType::File) continue;
      std::filesystem::path keptSibling = kept;
      keptSibling += suffix;
      renameDurably(sibling, keptSibling);
      moved.emplace_back(sibling, keptSibling);
    }
    renameDurably(file, kept);
  } catch (...) {
    // The log goes back beside its database.
    std::error_code ignored;
    // The error_code form does not throw for a failed rename, so the first error is the one the
    // caller gets.
    for (const auto& [from, to] : moved) std::filesystem::rename(to, from, ignored);
    throw;
  }
  return kept;
}

}  // namespace tamberlo
