#include "platform/files/file_entries.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/files/file_system_error.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

class FileEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tamberlo_entries_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "markers");
    fs::create_directories(dir_ / "elsewhere" / "deep");
    std::ofstream(dir_ / "markers" / "0812345678.marker") << "m";
    std::ofstream(dir_ / "elsewhere" / "secret.txt") << "s";
    fs::create_directory(dir_ / "markers" / "0899999999.marker");
    fs::create_symlink(dir_ / "elsewhere", dir_ / "markers" / "0811111111.marker");
    fs::create_symlink(dir_ / "nowhere", dir_ / "markers" / "dangling");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileEntriesTest, TypesAreTakenWithoutFollowingLinks) {
  const fs::path markers = dir_ / "markers";
  EXPECT_EQ(entryTypeOf(markers / "0812345678.marker"), EntryType::File);
  EXPECT_EQ(entryTypeOf(markers / "0899999999.marker"), EntryType::Directory);
  EXPECT_EQ(entryTypeOf(markers / "0811111111.marker"), EntryType::Link);
  EXPECT_EQ(entryTypeOf(markers / "dangling"), EntryType::Link);
  EXPECT_EQ(entryTypeOf(markers / "absent"), EntryType::Missing);
}

TEST_F(FileEntriesTest, ListingNamesDirectEntriesAndNeverEntersLinks) {
  auto entries = listDirectory(dir_ / "markers");
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "0811111111.marker");
  EXPECT_EQ(entries[0].type, EntryType::Link);
  EXPECT_EQ(entries[1].name, "0812345678.marker");
  EXPECT_EQ(entries[1].type, EntryType::File);
  EXPECT_EQ(entries[2].type, EntryType::Directory);
  EXPECT_EQ(entries[3].name, "dangling");
  EXPECT_EQ(entries[3].type, EntryType::Link);

  EXPECT_TRUE(listDirectory(dir_ / "absent").empty());
  fs::create_symlink(dir_ / "elsewhere", dir_ / "linked");
  EXPECT_THROW(listDirectory(dir_ / "linked"), FileSystemError);
  EXPECT_THROW(listDirectory(dir_ / "markers" / "0812345678.marker"), FileSystemError);
}

TEST_F(FileEntriesTest, CreatesFoldersAndRemovesFiles) {
  createDirectories(dir_ / "a" / "b" / "c");
  createDirectories(dir_ / "a" / "b" / "c");  // already there
  EXPECT_EQ(entryTypeOf(dir_ / "a" / "b" / "c"), EntryType::Directory);
  EXPECT_THROW(createDirectories(dir_ / "markers" / "0812345678.marker" / "x"), FileSystemError);

  removeFileIfExists(dir_ / "markers" / "0812345678.marker");
  removeFileIfExists(dir_ / "markers" / "0812345678.marker");
  EXPECT_EQ(entryTypeOf(dir_ / "markers" / "0812345678.marker"), EntryType::Missing);
}

}  // namespace
}  // namespace tamberlo
