#include <QApplication>

#include "core/startup/skeleton_window.hpp"

// The host program calls this with the arguments after the program name.
extern "C" __attribute__((visibility("default"))) int tamberlo_app_main(int argc, char** argv) {
  int qtArgc = 1;
  static char programName[] = "tamberlo";
  char* qtArgv[] = {programName, nullptr};
  (void)argc;
  (void)argv;  // The application reads no arguments.
  QApplication app(qtArgc, qtArgv);
  tamberlo::registerAppFonts();
  auto window = tamberlo::makeSkeletonWindow();
  window->show();
  return app.exec();
}
