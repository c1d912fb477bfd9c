#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/files/app_support_directory.hpp"
#include "platform/files/data_folder_lock.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// One program per data folder: two programs on one folder would each write
// the stores from their own memory over the other's changes. The start
// claims the folder before any store opens and holds it to the end.
struct DataFolderClaim {
  static constexpr const char* kAlreadyRunningText = "tamberlo เปิดอยู่แล้วบนเครื่องนี้";

  // Another program holds the folder: this start ends.
  bool refused = false;
  // Held for the life of the process; none when refused, or when the
  // folder could not be locked (the stores then say what is wrong).
  std::optional<DataFolderLock> lock;
};

DataFolderClaim claimDataFolder(const AppSupportDirectory& data, Logger& logger);

// Says in a window of its own, and in one line on stderr, that the program
// runs already; returns once the window is closed.
void tellAlreadyRunning();

}  // namespace tamberlo
