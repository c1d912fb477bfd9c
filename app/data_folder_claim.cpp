/*
 * Takes the data folder's lock for this start and tells the user when another program has it.
 * claimDataFolder keeps two failures apart: no lock from acquire is a refusal, while a file system
 * error is only logged and leaves `refused` false.
 */
#include "app/data_folder_claim.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "app/tamberlo_app.hpp"
#include "platform/files/file_system_error.hpp"

namespace tamberlo {

DataFolderClaim claimDataFolder(const AppSupportDirectory& data, Logger& logger) {
  try {
    auto lock = DataFolderLock::acquire(data.path());
    const bool refused = !lock;
    return {.refused = refused, .lock = std::move(lock)};
  } catch (const FileSystemError& error) {
    logger.debug(std::string("Data folder not locked: ") + error.what());
    return {};
  }
}

void tellAlreadyRunning() {
  // Written and flushed before the box, whose exec blocks until it is closed.
  std::fprintf(stderr, "tamberlo: %s\n", DataFolderClaim::kAlreadyRunningText);
  std::fflush(stderr);
  QMessageBox box(QMessageBox::Information, TamberloApp::kTitle,
                  QString::fromUtf8(DataFolderClaim::kAlreadyRunningText), QMessageBox::Ok);
  box.setObjectName("already_running_notice");
  box.button(QMessageBox::Ok)->setText("ตกลง");
  box.exec();
}

}  // namespace tamberlo
