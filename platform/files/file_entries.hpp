#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamberlo {

// What a path is, taken without following a symbolic link.
enum class EntryType { Missing, File, Directory, Link, Other };

EntryType entryTypeOf(const std::filesystem::path& path);

struct DirectoryEntry {
  std::string name;
  EntryType type;
};

// The folder's direct entries, each typed without following links. A folder
// that does not exist has none; a folder that is itself a link is refused
// (FileSystemError), so a listing never leaves the tree it was given.
std::vector<DirectoryEntry> listDirectory(const std::filesystem::path& folder);

// Creates the folder and its missing parents; throws FileSystemError.
void createDirectories(const std::filesystem::path& folder);
// Removes a file if it is there; throws FileSystemError on other failures.
void removeFileIfExists(const std::filesystem::path& file);

}  // namespace tamberlo
