#include "platform/files/owner_only_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/files/file_system_error.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

void writeShared(const fs::path& file) {
  std::ofstream(file) << "x";
  fs::permissions(file, fs::perms(0644));
}

// A data folder left readable by everyone (as earlier versions made it)
// is made its owner's alone, inside and out; what a link points to is
// not touched, nor a right the owner took from itself.
TEST(OwnerOnlyFolder, MakesTheFolderAndEverythingInItTheOwnersAlone) {
  TempFolder temp;
  const fs::path data = temp.path() / "share" / "tamberlo";
  fs::create_directories(data / "tamberlo-device-keys-v1");
  fs::permissions(data, fs::perms(0755));
  fs::permissions(data / "tamberlo-device-keys-v1", fs::perms(0755));
  writeShared(data / "preferences.sqlite");
  writeShared(data / "tamberlo-device-keys-v1" / "secret.key");
  writeShared(temp.path() / "elsewhere.txt");
  std::ofstream(data / "kept-read-only.sqlite") << "x";
  fs::permissions(data / "kept-read-only.sqlite", fs::perms(0444));
  fs::create_symlink(temp.path() / "elsewhere.txt", data / "link");

  makeOwnerOnlyFolder(data);

  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(data / "tamberlo-device-keys-v1"), 0700u);
  EXPECT_EQ(modeOf(data / "preferences.sqlite"), 0600u);
  EXPECT_EQ(modeOf(data / "tamberlo-device-keys-v1" / "secret.key"), 0600u);
  EXPECT_EQ(modeOf(data / "kept-read-only.sqlite"), 0400u) << "the owner's own rights stay";
  EXPECT_EQ(modeOf(temp.path() / "elsewhere.txt"), 0644u);
}

// Every folder the start makes on the way is the owner's alone, also
// under a umask that leaves everything open; a parent that was there
// keeps its rights.
TEST(OwnerOnlyFolder, CreatesAMissingFolderAndItsMissingParentsOwnerOnly) {
  for (const mode_t mask : {mode_t{022}, mode_t{000}}) {
    SCOPED_TRACE(mask);
    TempFolder temp;
    fs::permissions(temp.path(), fs::perms(0755));
    const fs::path data = temp.path() / ".local" / "share" / "tamberlo";
    const mode_t previous = ::umask(mask);
    makeOwnerOnlyFolder(data);
    ::umask(previous);
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(temp.path() / ".local" / "share"), 0700u);
    EXPECT_EQ(modeOf(temp.path() / ".local"), 0700u);
    EXPECT_EQ(modeOf(temp.path()), 0755u);
  }
}

TEST(OwnerOnlyFolder, RefusesAFileInAParentsPlace) {
  TempFolder temp;
  std::ofstream(temp.path() / "share") << "x";
  EXPECT_THROW(makeOwnerOnlyFolder(temp.path() / "share" / "tamberlo"), FileSystemError);
}

}  // namespace
}  // namespace tamberlo
