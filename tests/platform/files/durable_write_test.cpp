#include "platform/files/durable_write.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/file_entries.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/text_file.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

class DurableWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tamberlo_write_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : listDirectory(dir_)) out.push_back(entry.name);
    return out;
  }

  fs::path dir_;
};

TEST_F(DurableWriteTest, AtomicWriteCreatesAndReplacesLeavingNoTemporaryFile) {
  const fs::path file = dir_ / "0812345678.marker";
  writeFileAtomically(file, "permanent_v2");
  EXPECT_EQ(readUtf8File(file), "permanent_v2");
  writeFileAtomically(file, "ร้านค้า");
  EXPECT_EQ(readUtf8File(file), "ร้านค้า");
  writeFileAtomically(file, "");
  EXPECT_EQ(readUtf8File(file), "");
  EXPECT_EQ(names(), std::vector<std::string>{"0812345678.marker"});
}

TEST_F(DurableWriteTest, FailuresThrowAndLeaveNothingBehind) {
  EXPECT_THROW(writeFileAtomically(dir_ / "missing" / "a.marker", "x"), FileSystemError);
  // A folder in the target's place: the rename fails, the temporary file goes.
  fs::create_directory(dir_ / "taken.marker");
  fs::create_directory(dir_ / "taken.marker" / "inside");
  EXPECT_THROW(writeFileAtomically(dir_ / "taken.marker", "x"), FileSystemError);
  EXPECT_EQ(names(), std::vector<std::string>{"taken.marker"});
}

TEST_F(DurableWriteTest, RenameMovesTheFile) {
  writeFileDurably(dir_ / "a.tmp", "v");
  renameDurably(dir_ / "a.tmp", dir_ / "a.marker");
  EXPECT_EQ(readUtf8File(dir_ / "a.marker"), "v");
  EXPECT_EQ(entryTypeOf(dir_ / "a.tmp"), EntryType::Missing);
  try {
    renameDurably(dir_ / "a.tmp", dir_ / "b.marker");
    FAIL() << "renamed a missing file";
  } catch (const FileSystemError& error) {
    EXPECT_EQ(error.code(), ENOENT);
  }
}

}  // namespace
}  // namespace tamberlo
