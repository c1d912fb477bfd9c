#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "app/app_composition.hpp"
#include "ui/pos_fonts.hpp"
#include "ui/pos_theme.hpp"

namespace {

// The folder beside the program that holds "assets".
QString dataFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath("data"); }

// Binds the toolkit: one application object with the shop's fonts and theme.
// The application reads no arguments of its own.
int runEntry(bool customerDisplay) {
  int qtArgc = 1;
  static char programName[] = "tamberlo";
  char* qtArgv[] = {programName, nullptr};
  QApplication app(qtArgc, qtArgv);
  tamberlo::registerPosFonts(QDir(dataFolder()).filePath("assets"));
  tamberlo::PosTheme::apply(app);
  tamberlo::AppComposition composition(dataFolder(), tamberlo::AppSupportDirectory::standard());
  auto started = customerDisplay ? composition.runCustomerDisplay() : composition.runMain();
  (void)started;  // never fails: every step catches its own failure
  return app.exec();
}

}  // namespace

// The host program calls this with the arguments after the program name.
extern "C" __attribute__((visibility("default"))) int tamberlo_app_main(int, char**) { return runEntry(false); }

// An engine that shows nothing but the customer display starts here.
extern "C" __attribute__((visibility("default"))) int tamberlo_customer_display_main(int, char**) {
  return runEntry(true);
}
