/*
 * Inspects, lists, creates and removes file-system entries through the error-code forms of
 * std::filesystem, turning failures into FileSystemError. A listing first types the folder itself
 * without following links, then types each entry the same way, so a link shows up as a link and
 * not as its target.
 */
#include "platform/files/file_entries.hpp"

#include "platform/files/file_system_error.hpp"

namespace tamberlo {
namespace fs = std::filesystem;
namespace {

EntryType typeOf(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::not_found:
      return EntryType::Missing;
    case fs::file_type::regular:
      return EntryType::File;
    case fs::file_type::directory:
      return EntryType::Directory;
    case fs::file_type::symlink:
      return EntryType::Link;
    default:
      return EntryType::Other;
  }
}

[[noreturn]] void raise(const std::string& what, const fs::path& path, const std::error_code& ec) {
  throw FileSystemError(what + ": " + ec.message(), path.string(), ec.value());
}

}  // namespace

EntryType entryTypeOf(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  // A missing path may set the error code too, so it is told apart by its type and reported as
  // Missing.
  if (ec && status.type() != fs::file_type::not_found) raise("Cannot read entry type", path, ec);
  return typeOf(status);
}

std::vector<DirectoryEntry> listDirectory(const fs::path& folder) {
  switch (entryTypeOf(folder)) {
    case EntryType::Missing:
      return {};
    case EntryType::Directory:
      break;
    default:
      throw FileSystemError("Not a folder", folder.string());
  }
  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) raise("Cannot list folder", folder, ec);
  // A failed increment sets ec and turns the iterator into the end iterator, so the check after
  // the loop tells an error from a finished listing.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    fs::file_status status = it->symlink_status(ec);
    if (ec) raise("Cannot read entry type", it->path(), ec);
    entries.push_back({it->path().filename().string(), typeOf(status)});
  }
  if (ec) raise("Cannot list folder", folder, ec);
  return entries;
}

void createDirectories(const fs::path& folder) {
  std::error_code ec;
  // A folder that already exists leaves ec clear, so repeated calls are fine.
  fs::create_directories(folder, ec);
  if (ec) raise("Cannot create folder", folder, ec);
}

void removeFileIfExists(const fs::path& file) {
  std::error_code ec;
  // A missing file is reported by the false result, not by ec. A symbolic link is removed itself,
  // not its target.
  fs::remove(file, ec);
  if (ec) raise("Cannot delete file", file, ec);
}

}  // namespace tamberlo
