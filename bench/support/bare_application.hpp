#pragma once
// The offscreen application of a benchmark that measures its parts without
// the program's theme. It is never destroyed: at exit Qt's thread storage
// goes before function statics, and an application destroyed after it
// crashes the run after its figures are printed.
#include <QApplication>

namespace tamberlo::bench {

inline QApplication& bareApplication() {
  static int argc = 1;
  static char name[] = "tamberlo_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace tamberlo::bench
