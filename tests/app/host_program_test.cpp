#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "app/quit_on_close.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

TEST(HostProgramTest, WithoutADisplayTheProgramEndsWithOneLineAndExitCodeOne) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  program.setProcessEnvironment(environment);
  program.start(QDir(testing::binaryDir()).filePath("tamberlo"), {"--an-argument"});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
  EXPECT_EQ(program.exitCode(), 1);
  const QString errors = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  EXPECT_TRUE(errors.startsWith("tamberlo: cannot open a window")) << errors.toStdString();
}

TEST(HostProgramTest, ClosingTheMainWindowEndsTheRunWhileTheDisplayWindowIsOpen) {
  testing::testApplication();
  QWidget main;
  QWidget display;
  quitOnClose(main);
  main.show();
  display.show();
  QTimer::singleShot(0, &main, [&main] { main.close(); });
  // Only reached when the close did not end the run.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(display.isVisible());
}

}  // namespace
}  // namespace tamberlo
