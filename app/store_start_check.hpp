#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/app_support_directory.hpp"
#include "platform/storage/sqlite_file_check.hpp"
#include "ui/images/asset_bundle.hpp"

namespace tamberlo {

// The start's check of the data folder's files. A store checks its file
// whole at open unless it ended cleanly, which after a crash holds the
// start a second or two on a year of sales: so before the stores open,
// such files are checked on a worker and the stores take the verdicts
// (platform/storage/sqlite_file_check.hpp), while the loop turns and, once
// the wait is long enough to notice, a window says what the program is
// doing. After a clean end it returns at once.
struct StoreStartCheck {
  static constexpr const char* kWaitingText = "กำลังตรวจข้อมูลของร้าน…";
  // A check shorter than this shows no window at all.
  static constexpr std::chrono::milliseconds kWindowAfter{300};
  // The files the composition's stores open, in the data folder.
  static constexpr const char* kStoreFiles[] = {"preferences.sqlite", "cloud.sqlite"};
};

// Returns once every store file of `dataFolder` was checked by `check`
// (checkSqliteFileAhead in the program), on a worker: false when the shop
// closed the waiting window meanwhile, which ends the start.
bool checkStoreFilesAhead(const AppSupportDirectory& dataFolder, const AssetBundle& assets,
                          const std::function<void(const std::string&)>& check = checkSqliteFileAhead);

}  // namespace tamberlo
