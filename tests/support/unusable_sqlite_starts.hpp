#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/store_open_failure.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/sqlite_file_faults.hpp"

namespace tamberlo::testing {

// One way a store's SQLite file can be found unusable at start, and the
// problem its open must name.
struct UnusableSqliteStart {
  const char* name;
  bool existing;  // the file is there before the open
  std::function<void(const std::string& file)> spoil;
  StoreOpenProblem problem;
};

// The starts every store that opens an SQLite file must refuse as found.
inline std::vector<UnusableSqliteStart> unusableSqliteStarts(SqliteFileFaults& faults) {
  return {
      {"cut in half", true, [](const std::string& f) { damageFile(f, FileDamage::cutInHalf); },
       StoreOpenProblem::damaged},
      {"4 KB overwritten", true, [](const std::string& f) { damageFile(f, FileDamage::middleOverwritten); },
       StoreOpenProblem::damaged},
      {"cut to nothing", true, [](const std::string& f) { damageFile(f, FileDamage::cutToNothing); },
       StoreOpenProblem::damaged},
      {"a folder in its place", false, [](const std::string& f) { std::filesystem::create_directory(f); },
       StoreOpenProblem::notAFile},
      {"read-only file", true, [&](const std::string& f) { faults.openReadOnly(f); }, StoreOpenProblem::readOnly},
      {"read-only folder", true, [&](const std::string& f) { faults.refuseNewFiles(f); }, StoreOpenProblem::readOnly},
      {"full disk", true, [&](const std::string& f) { faults.failEveryWrite(f, SQLITE_FULL); }, StoreOpenProblem::full},
      {"full disk, new file", false, [&](const std::string& f) { faults.failEveryWrite(f, SQLITE_FULL); },
       StoreOpenProblem::full},
  };
}

}  // namespace tamberlo::testing
