#include "platform/files/data_folder_lock.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "platform/files/file_system_error.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// A second lock of the folder is refused while the first lives, in the same
// process too; once it is gone the folder can be locked again.
TEST(DataFolderLock, OneHolderAtATime) {
  TempFolder temp;
  const fs::path data = temp.path() / "share" / "tamberlo";
  {
    auto first = DataFolderLock::acquire(data);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(fs::exists(data / DataFolderLock::kFileName));
    EXPECT_FALSE(DataFolderLock::acquire(data).has_value());
    DataFolderLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(DataFolderLock::acquire(data).has_value()) << "a moved lock still holds";
  }
  EXPECT_TRUE(DataFolderLock::acquire(data).has_value());
  EXPECT_TRUE(DataFolderLock::acquire(temp.path() / "other").has_value()) << "another folder is free";
}

// A program that holds the folder and is killed leaves no lock behind. The
// child says "locked" once it holds the lock, then waits until it is killed.
TEST(DataFolderLock, AKilledHolderLeavesTheFolderFree) {
  TempFolder temp;
  const fs::path data = temp.path() / "tamberlo";
  std::array<int, 2> said{};
  ASSERT_EQ(::pipe(said.data()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(said[0]);
    auto held = DataFolderLock::acquire(data);
    const char* word = held ? "locked" : "refused";
    if (::write(said[1], word, std::char_traits<char>::length(word)) < 0) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(said[1]);
  pollfd ready{.fd = said[0], .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the child never said it holds the lock";
  std::array<char, 16> word{};
  const ssize_t length = ::read(said[0], word.data(), word.size());
  ::close(said[0]);
  ASSERT_EQ(std::string(word.data(), length > 0 ? size_t(length) : 0), "locked");

  EXPECT_FALSE(DataFolderLock::acquire(data).has_value()) << "the child's lock holds here";
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(data / DataFolderLock::kFileName)) << "the file stays";
  EXPECT_TRUE(DataFolderLock::acquire(data).has_value()) << "and holds nothing";
}

TEST(DataFolderLock, AFolderThatCannotBeMadeThrows) {
  TempFolder temp;
  const fs::path blocker = temp.path() / "file";
  { std::ofstream(blocker) << "x"; }
  EXPECT_THROW(DataFolderLock::acquire(blocker / "tamberlo"), FileSystemError);
}

}  // namespace
}  // namespace tamberlo
