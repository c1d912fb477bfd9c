#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/app_composition.hpp"
#include "app/data_folder_claim.hpp"
#include "app/receipt_counter_carry.hpp"
#include "app/store_open_recovery.hpp"
#include "app/store_start_check.hpp"
#include "platform/log/stderr_logger.hpp"
#include "platform/time/clock.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_render_warmup.hpp"
#include "ui/theme/pos_theme.hpp"

namespace {

// The folder beside the program that holds "assets".
QString dataFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath("data"); }

// The toolkit's messages while it opens the window system. Failing to open
// it ends the run with one line and exit code 1 rather than an abort; the
// toolkit's own lines are held back and, once it is open, passed on.
std::vector<std::pair<QtMsgType, QString>>& heldStartupMessages() {
  static std::vector<std::pair<QtMsgType, QString>> held;
  return held;
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "tamberlo: cannot open a window: %s\n", qPrintable(message.section('\n', 0, 0)));
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldStartupMessages().emplace_back(type, message);
}

void passHeldMessages(QtMessageHandler previous) {
  qInstallMessageHandler(previous);
  for (const auto& [type, message] : std::exchange(heldStartupMessages(), {})) {
    if (previous) {
      previous(type, QMessageLogContext(), message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(message));
    }
  }
}

// Binds the toolkit: one application object with the shop's fonts and theme.
// The application reads no arguments of its own.
int runEntry(bool customerDisplay) {
  int qtArgc = 1;
  static char programName[] = "tamberlo";
  char* qtArgv[] = {programName, nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
  QApplication app(qtArgc, qtArgv);
  passHeldMessages(previous);
  tamberlo::registerPosFonts(QDir(dataFolder()).filePath("assets"));
  tamberlo::PosTheme::apply(app);
  tamberlo::SystemClock clock;
  tamberlo::StderrLogger logger;
  const tamberlo::AppSupportDirectory shopData = tamberlo::AppSupportDirectory::standard();
  // Before any store opens: a second till on the folder would write over the
  // first one's changes. The display's own engine runs beside the till and
  // follows it through the shared preference key.
  const tamberlo::DataFolderClaim claim =
      customerDisplay ? tamberlo::DataFolderClaim{} : tamberlo::claimDataFolder(shopData, logger);
  if (claim.refused) {
    tamberlo::tellAlreadyRunning();
    return 1;
  }
  // A shop that closes the waiting window quits: nothing opens after it.
  if (!tamberlo::checkStoreFilesAhead(shopData, tamberlo::AssetBundle(dataFolder()))) return 0;
  // A data file that cannot be used is told in a window of its own; a shop
  // that quits there ends the run with nothing written.
  auto composition = tamberlo::composeWithStores(
      {.compose = [&shopData] { return std::make_unique<tamberlo::AppComposition>(dataFolder(), shopData); },
       .ask = tamberlo::askInStoreOpenFailureWindow,
       .clock = clock,
       .logger = logger,
       .afterSetAside =
           [&logger](const std::string& kept, const std::string& file) {
             tamberlo::carryReceiptCountersAfterSetAside(kept, file, logger);
           }});
  if (!composition) return 1;
  auto started = customerDisplay ? composition->runCustomerDisplay() : composition->runMain();
  (void)started;  // never fails: every step catches its own failure
  tamberlo::startPosRenderWarmup();
  return app.exec();
}

}  // namespace

// The host program calls this with the arguments after the program name.
extern "C" __attribute__((visibility("default"))) int tamberlo_app_main(int, char**) { return runEntry(false); }

// An engine that shows nothing but the customer display starts here.
extern "C" __attribute__((visibility("default"))) int tamberlo_customer_display_main(int, char**) {
  return runEntry(true);
}
