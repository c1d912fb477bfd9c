#include "platform/files/owner_only_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/files/file_system_error.hpp"

namespace tamberlo {
namespace fs = std::filesystem;

namespace {

// Takes every right away from the group and the others; the owner keeps
// what it had, so a file the owner made read-only stays so. Links were
// skipped above, so nothing outside the folder changes.
void tightenEntry(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || (status.type() != fs::file_type::directory && status.type() != fs::file_type::regular)) return;
  const fs::perms owner = status.permissions() & fs::perms::owner_all;
  if (owner == status.permissions()) return;
  fs::permissions(path, owner, fs::perm_options::replace, ec);
}

// Makes each missing folder on the way 0700 whatever the umask, so that no
// parent the program made (~/.local, ~/.local/share) is left open to others;
// folders that exist keep their rights.
void createOwnerOnlyDirectories(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) == 0) continue;
    const int error = errno;
    // Made meanwhile by another start: fine while it is a folder.
    if (error == EEXIST && fs::is_directory(*it, ec)) continue;
    throw FileSystemError("Cannot create folder: " + std::generic_category().message(error), it->string(), error);
  }
  if (!fs::is_directory(folder, ec)) throw FileSystemError("Not a folder", folder.string());
}

}  // namespace

void makeOwnerOnlyFolder(const fs::path& folder) {
  createOwnerOnlyDirectories(folder);
  tightenEntry(folder);
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) tightenEntry(it->path());
}

}  // namespace tamberlo
