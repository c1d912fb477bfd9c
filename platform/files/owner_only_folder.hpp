#pragma once

#include <filesystem>

namespace tamberlo {

// Creates the folder (with any missing parents, each 0700 whatever the
// umask) and makes it and every
// folder and file inside it its owner's alone: the group and the others
// lose every right, so a folder made by an earlier version (0755, files
// 0644) becomes 0700 with files 0600, and what the owner made read-only
// stays so. Links are not followed. Throws FileSystemError when the folder cannot be made;
// an entry that cannot be changed is left as it is.
void makeOwnerOnlyFolder(const std::filesystem::path& folder);

}  // namespace tamberlo
