#pragma once

#include <filesystem>
#include <string>

namespace tamberlo {

// The name a damaged database is kept under: "preferences.sqlite" with the
// stamp "20261217-203000" becomes "preferences.damaged-20261217-203000.sqlite",
// in the same folder.
std::filesystem::path setAsideSqliteName(const std::filesystem::path& file, const std::string& stamp);

// Moves the database and the -wal and -shm files SQLite keeps beside it to
// that name, so that a fresh file can take its place and the kept copy
// still opens whole (with its log). Throws FileSystemError with every file
// back where it was.
std::filesystem::path setAsideSqliteFile(const std::filesystem::path& file, const std::string& stamp);

}  // namespace tamberlo
