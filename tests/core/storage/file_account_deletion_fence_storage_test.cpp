/*
 * Checks the storage of fences as one small marker file for each key. A key is the kind's prefix
 * and a shop code, and the file is named after the code with ".marker" added. A write goes through
 * a temporary file named from the random source passed in, which is why the tests pass a
 * predictable one. A read returns whatever text it finds, while a write refuses to replace text
 * that is not the marker. Given a loop, the storage writes on a worker and answers through that
 * loop.
 */
#include "core/storage/file_account_deletion_fence_storage.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/async/manual_scheduler.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/files/text_file.hpp"
#include "platform/time/format_error.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr MarkerKind kKind{.prefix = "p_", .marker = "mark_v1", .folderName = "markers"};
const std::string kKey = "p_0891234567";

// Bytes 0x00, 0x01, … so that the temporary name is known.
Bytes countingBytes(size_t count) {
  // Sixteen bytes come out as the hex text 000102030405060708090a0b0c0d0e0f, the name the failed
  // write test blocks.
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

class FenceStorageTest : public ::testing::Test {
 protected:
  fs::path folder() const { return temp_.path() / "markers"; }
  fs::path markerFile() const { return folder() / "0891234567.marker"; }
  // Places a file without going through the storage, so a test can set up content that write()
  // would refuse. Binary mode keeps a line end exact, and the stream closes at the end of the
  // statement, so the text is in the file before the next step.
  void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  template <class T>
  static std::string failureOf(const Future<T>& future) {
    if (!future.hasError()) return "no failure";
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "unknown";
  }

  // Must stay above storage_, which takes its path on construction. It is then also destroyed
  // after storage_.
  TempFolder temp_;
  FileAccountDeletionFenceStorage storage_{AppSupportDirectory(temp_.path()), kKind, countingBytes};
};

TEST_F(FenceStorageTest, WritesExactMarkerBytesAndReadsThemBack) {
  EXPECT_EQ(storage_.read(kKey).get(), std::nullopt);
  storage_.write(kKey, "mark_v1").get();
  EXPECT_EQ(readUtf8File(markerFile()), "mark_v1");
  EXPECT_EQ(storage_.read(kKey).get(), "mark_v1");
  // Only the marker is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
  // Writing the same marker again changes nothing.
  storage_.write(kKey, "mark_v1").get();
  EXPECT_EQ(readUtf8File(markerFile()), "mark_v1");
}

TEST_F(FenceStorageTest, RefusesBadKeysAndValues) {
  // One fault each: a code of nine digits instead of ten, a foreign prefix, a code that starts
  // with 05, and a trailing space.
  for (const char* key : {"p_081234567", "x_0891234567", "p_0591234567", "p_0891234567 "}) {
    EXPECT_EQ(failureOf(storage_.read(key)), "FormatException: Invalid fence key") << key;
  }
  EXPECT_EQ(failureOf(storage_.write(kKey, "mark_v2")), "FormatException: Invalid fence marker");
  EXPECT_FALSE(fs::exists(markerFile()));
}

TEST_F(FenceStorageTest, MarkerWithLineEndIsNotTheMarker) {
  put(markerFile(), "mark_v1\n");
  // Reading does not judge the text, so the line end comes back too and the caller has to compare.
  // The write does judge it, and fails without touching the file.
  EXPECT_EQ(storage_.read(kKey).get(), "mark_v1\n");
  EXPECT_EQ(failureOf(storage_.write(kKey, "mark_v1")), "FormatException: Existing fence is unreadable");
  EXPECT_EQ(readUtf8File(markerFile()), "mark_v1\n");
}

TEST_F(FenceStorageTest, NeverFollowsOrWritesOverLinksAndFolders) {
  const fs::path elsewhere = temp_.path() / "elsewhere.txt";
  // The target holds the valid marker text, so a read that followed the link would succeed and be
  // noticed here.
  put(elsewhere, "mark_v1");
  fs::create_directories(folder());
  fs::create_symlink(elsewhere, markerFile());
  EXPECT_NE(failureOf(storage_.read(kKey)).find("Unsupported fence entry"), std::string::npos);
  EXPECT_NE(failureOf(storage_.write(kKey, "mark_v1")).find("Unsupported fence entry"), std::string::npos);

  // This removes the link and not its target, which frees the name for a folder.
  fs::remove(markerFile());
  fs::create_directory(markerFile());
  EXPECT_NE(failureOf(storage_.read(kKey)).find("Unsupported fence entry"), std::string::npos);
}

TEST_F(FenceStorageTest, FailedWritePassesItsErrorAndLeavesNoMarker) {
  // The temporary name is the marker path, ".", 32 hex digits of the random bytes, ".tmp"; a
  // non-empty folder in its place makes the write fail.
  const fs::path temporary = folder() / "0891234567.marker.000102030405060708090a0b0c0d0e0f.tmp";
  put(temporary / "blocker", "x");
  const Future<void> written = storage_.write(kKey, "mark_v1");
  // The error must sit in the future and not be thrown out of write() itself.
  ASSERT_TRUE(written.hasError());
  EXPECT_THROW(written.get(), FileSystemError);
  EXPECT_FALSE(fs::exists(markerFile()));
}

TEST_F(FenceStorageTest, KeysListsMarkersAndIgnoresOtherNames) {
  EXPECT_TRUE(storage_.keys().get().empty());  // no folder yet
  storage_.write(kKey, "mark_v1").get();
  // Of these four names only the first counts. The second has a temporary file's ending, the third
  // has a code that starts with 05, and the last has no code at all.
  put(folder() / "0612345678.marker", "mark_v1");
  put(folder() / "0612345678.marker.00ff.tmp", "mark_v1");
  put(folder() / "0512345678.marker", "mark_v1");
  put(folder() / "notes.txt", "x");
  EXPECT_EQ(storage_.keys().get(), (std::set<std::string>{"p_0612345678", "p_0891234567"}));
}

TEST_F(FenceStorageTest, KeysFailsOnAFolderNamedLikeAMarker) {
  // A folder with a valid marker name is not skipped like the stray names above; it fails the
  // whole listing, so the caller gets no partial set.
  fs::create_directories(folder() / "0612345678.marker");
  EXPECT_NE(failureOf(storage_.keys()).find("Unsupported fence entry"), std::string::npos);
}

// With a loop the marker is written on a worker and answers through the
// loop; a failure arrives the same way.
TEST_F(FenceStorageTest, WithALoopAWriteAnswersThroughTheLoop) {
  ManualScheduler loop;
  FileAccountDeletionFenceStorage onWorker(AppSupportDirectory(temp_.path()), kKind, countingBytes, loop);
  Future<void> written = onWorker.write(kKey, "mark_v1");
  // Asserted, so that the lines below look at the future only once it is done.
  ASSERT_TRUE(loop.runUntil([&] { return written.isDone(); }));
  EXPECT_FALSE(written.hasError());
  EXPECT_EQ(readUtf8File(markerFile()), "mark_v1");
  EXPECT_EQ(onWorker.read(kKey).get(), "mark_v1");

  // The key is valid here. The value differs from the kind's marker, and that error also has to
  // come back in the future.
  Future<void> refused = onWorker.write("p_0891234568", "other");
  ASSERT_TRUE(loop.runUntil([&] { return refused.isDone(); }));
  EXPECT_THROW(refused.get(), FormatError);
}

}  // namespace
}  // namespace tamberlo
