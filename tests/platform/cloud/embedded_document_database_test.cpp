/*
 * Checks what opening the cloud's SQLite file does with unusable and with whole files.
 * fillCloudFile writes a store and closes it again, so a test can spoil or reopen the file by
 * path. A refused open must name the problem and the path and leave the bytes alone; a good one
 * must find the documents and keep the files private.
 */
#include "platform/cloud/embedded_document_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/storage/store_open_failure.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/unusable_sqlite_starts.hpp"

namespace tamberlo {
namespace {

// A shop's worth of documents, all in the main file once the store is gone.
void fillCloudFile(const std::string& file) {
  // Declared before the store, which refers to it, so the store is destroyed first.
  ManualScheduler loop;
  EmbeddedCloudStore store(loop, file);
  // With 200 documents this makes some 300 kB of notes, so the file spans many database pages.
  const std::string note(1500, 'n');
  std::vector<WriteOperation> writes;
  for (int i = 0; i < 200; ++i) {
    writes.push_back(WriteOperation::set(DocumentPath("shopSales/0812223333/receipts/r" + std::to_string(i)),
                                         cloudMapFromJson({{"total", i}, {"note", note}}), {}));
  }
  store.commit(writes);
}

// The cloud's file that is damaged, may not be written or has no room is
// refused at open with its reason, as it was found.
TEST(EmbeddedDocumentDatabaseOpen, AFileThatCannotBeUsedIsRefusedAndLeftAsItWas) {
  TempFolder temp;
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  const std::vector<testing::UnusableSqliteStart> starts = testing::unusableSqliteStarts(faults);
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    const std::string path = (temp.path() / (std::string(start.name) + ".sqlite")).string();
    if (start.existing) fillCloudFile(path);
    start.spoil(path);
    // Read after the spoiling, so the comparison is with the file as the open found it.
    const std::string before = testing::fileBytes(path);
    try {
      EmbeddedDocumentDatabase database(path);
      // Reached when no exception came; without it a wrongly accepted file would pass unnoticed.
      ADD_FAILURE() << "opened";
    } catch (const StoreOpenError& error) {
      EXPECT_EQ(error.failure().problem, start.problem) << error.failure().detail;
      EXPECT_EQ(error.failure().file, path);
    }
    // Lifts the simulated faults first, so that they cannot affect reading the file back.
    faults.heal();
    EXPECT_TRUE(testing::fileBytes(path) == before);
  }
}

TEST(EmbeddedDocumentDatabaseOpen, AWholeFileOpensWithItsDocumentsAndIsTheOwnersAlone) {
  TempFolder temp;
  const std::string path = (temp.path() / "cloud.sqlite").string();
  // Under this mask new files could be readable by others, so the 0600 below cannot be owed to a
  // strict environment. The mask belongs to the whole process and is put back straight after the
  // file is made.
  const mode_t previous = ::umask(022);
  fillCloudFile(path);
  ::umask(previous);
  // Stays open during the checks: SQLite normally removes the -wal and -shm files when the last
  // connection closes.
  EmbeddedDocumentDatabase database(path);
  EXPECT_TRUE(database.read(DocumentPath("shopSales/0812223333/receipts/r199")).exists);
  for (const std::string suffix : {"", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    struct stat info {};
    ASSERT_EQ(::stat((path + suffix).c_str(), &info), 0);
    // The mask strips the file-type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace
}  // namespace tamberlo
