#pragma once
// Drawing text in a benchmark needs the GUI application, offscreen, with
// the shipped faces registered.
#include <QGuiApplication>
#include <QString>

#include "ui/theme/pos_fonts.hpp"

namespace tamberlo::bench {

inline void ensureShippedFonts() {
  static int argc = 1;
  static char name[] = "tamberlo_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QGuiApplication(argc, argv);
    registerPosFonts(QStringLiteral(TAMBERLO_BENCH_ASSETS));
    return made;
  }();
  (void)app;
}

}  // namespace tamberlo::bench
