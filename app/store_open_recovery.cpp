/*
 * Repeats the building of the composition until it succeeds or the start is given up. Each failed
 * round logs the cause, asks the shop and, for a damaged file, moves that file away before trying
 * again. Only StoreOpenError starts a round; other exceptions from compose go to the caller.
 */
#include "app/store_open_recovery.hpp"

#include <cstdio>
#include <string>

#include "app/app_composition.hpp"
#include "features/auth/store_open_failure_dialog.hpp"
#include "platform/files/file_system_error.hpp"
#include "platform/storage/sqlite_file_set_aside.hpp"
#include "platform/storage/store_open_failure.hpp"

namespace tamberlo {
namespace {

// "20261217-203000", in the device's time, for the kept file's name.
std::string setAsideStamp(const DateTime& at) {
  // The stamp takes 15 characters for a four-digit year: 8 for the date, the hyphen and 6 for the
  // time.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", at.year(), at.month(), at.day(), at.hour(),
                at.minute(), at.second());
  return stamp;
}

}  // namespace

std::unique_ptr<AppComposition> composeWithStores(const StoreOpenRecovery& recovery) {
  for (;;) {
    // Kept outside the try, since it is needed after the caught error is gone.
    StoreOpenFailure failure;
    try {
      return recovery.compose();
    } catch (const StoreOpenError& error) {
      failure = error.failure();
    }
    recovery.logger.debug("Data file not opened: " + failure.file + ": " + failure.detail);
    // One stamp per round serves both the name shown in the notice and the set-aside itself;
    // reading the clock twice could give two different names.
    const std::string stamp = setAsideStamp(recovery.clock.now().toLocal());
    const std::string keptName = setAsideSqliteName(failure.file, stamp).filename().string();
    if (!recovery.ask(storeOpenFailureNotice(failure, keptName))) return nullptr;
    // Agreement counts only for a damaged file. With another problem the start ends here whatever
    // was answered, and the file is not moved.
    if (failure.problem != StoreOpenProblem::damaged) return nullptr;
    try {
      const auto kept = setAsideSqliteFile(failure.file, stamp);
      recovery.logger.debug("Damaged data file kept as " + kept.string());
      if (recovery.afterSetAside) recovery.afterSetAside(kept.string(), failure.file);
    } catch (const FileSystemError& error) {
      // Still damaged in place: the next round says so again.
      recovery.logger.debug(std::string("Damaged data file not set aside: ") + error.what());
    }
  }
}

// Blocks in the dialog's own event loop; closing it in a way other than accepting counts as
// quitting.
bool askInStoreOpenFailureWindow(const StoreOpenFailureNotice& notice) {
  StoreOpenFailureDialog dialog(notice);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tamberlo
