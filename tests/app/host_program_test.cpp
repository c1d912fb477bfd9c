/*
 * Starts the built program as child processes to check how it fails without a display and how it
 * claims its data folder, and runs one event loop in this process for closing windows. The child
 * tests prepare an environment, start the program and then wait for an outcome within a time
 * limit. Who holds the folder is read from the kernel's lock list by process id and inode, so the
 * tests judge it from outside the program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/data_folder_claim.hpp"
#include "app/quit_on_close.hpp"
#include "platform/files/data_folder_lock.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

TEST(HostProgramTest, WithoutADisplayTheProgramEndsWithOneLineAndExitCodeOne) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With both display variables gone, the xcb platform set below has no server to connect to,
  // whatever desktop the test itself runs on.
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

// Whether the process holds an flock on the file with `inode`, as the
// kernel lists its locks.
bool holdsLock(qint64 pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  // The sixth field looks like 08:01:5678, with the inode last. The leading colon keeps inode 78
  // from matching 5678.
  const std::string tail = ":" + std::to_string(inode);
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    fields >> number >> kind >> mode >> access >> holder >> device;
    // A process that only waits for a lock has an arrow in the second field, so its line does not
    // count as holding.
    if (kind == "FLOCK" && holder == std::to_string(pid) && device.ends_with(tail)) return true;
  }
  return false;
}

// Steps of the runs below wait for what they name; the bound only guards.
template <class Done>
bool waitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The real program on one data folder: a second start says so and goes no
// further; a first start killed outright leaves the folder to the next.
TEST(HostProgramTest, ASecondStartOnTheDataFolderIsRefusedAndAKilledOneLeavesItFree) {
  TempFolder home;
  const std::filesystem::path lockFile = home.path() / "tamberlo" / DataFolderLock::kFileName;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_DATA_HOME", QString::fromStdString(home.path().string()));
  auto start = [&](QProcess& program) {
    program.setProcessEnvironment(environment);
    program.start(QDir(testing::binaryDir()).filePath("tamberlo"), {});
    return program.waitForStarted(60000);
  };
  auto holding = [&](QProcess& program) {
    struct stat file {};
    // Before the program has created the file, stat fails and this is false, so polling may begin
    // right after the start.
    return ::stat(lockFile.c_str(), &file) == 0 && holdsLock(program.processId(), file.st_ino);
  };

  QProcess first;
  ASSERT_TRUE(start(first));
  ASSERT_TRUE(waitUntil([&] { return holding(first); })) << "the first start holds the folder";

  QProcess second;
  ASSERT_TRUE(start(second));
  QString told;
  ASSERT_TRUE(waitUntil([&] {
    // The text may arrive in pieces, so each turn adds to what was read before. The wait also ends
    // when the process exits, so the check below can fail at once and show what was printed.
    second.waitForReadyRead(20);
    told += QString::fromUtf8(second.readAllStandardError());
    return told.contains(DataFolderClaim::kAlreadyRunningText) || second.state() == QProcess::NotRunning;
  }));
  EXPECT_TRUE(told.contains(QString("tamberlo: ") + DataFolderClaim::kAlreadyRunningText)) << told.toStdString();
  EXPECT_FALSE(holding(second));
  second.kill();  // its notice waits for the shop
  second.waitForFinished(60000);

  first.kill();
  // The kernel drops the lock as the killed process goes away, so its end is awaited before the
  // third start.
  ASSERT_TRUE(first.waitForFinished(60000));
  QProcess third;
  ASSERT_TRUE(start(third));
  EXPECT_TRUE(waitUntil([&] { return holding(third); })) << "no lock was left behind";
  third.kill();
  third.waitForFinished(60000);
}

TEST(HostProgramTest, ClosingTheMainWindowEndsTheRunWhileTheDisplayWindowIsOpen) {
  testing::testApplication();
  QWidget main;
  QWidget display;
  quitOnClose(main);
  main.show();
  display.show();
  // The close is queued to run inside exec(), because a quit asked for before the loop runs has no
  // effect.
  QTimer::singleShot(0, &main, [&main] { main.close(); });
  // Only reached when the close did not end the run.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
  // The exit code tells the two ways out apart: 0 for the close, 7 for the fallback timer. With
  // the second window still visible, Qt's own rule of quitting after the last closed window does
  // not apply.
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(display.isVisible());
}

}  // namespace
}  // namespace tamberlo
