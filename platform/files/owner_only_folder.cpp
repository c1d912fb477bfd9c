#include "platform/files/owner_only_folder.hpp"

#include "platform/files/file_entries.hpp"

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

}  // namespace

void makeOwnerOnlyFolder(const fs::path& folder) {
  createDirectories(folder);
  tightenEntry(folder);
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) tightenEntry(it->path());
}

}  // namespace tamberlo
