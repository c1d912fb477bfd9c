#include "runner/windows/host_window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/runner/windows/host_test_support.hpp"

namespace tamberlo::windows {
namespace {

using testing::PumpPendingMessages;
using testing::ScopedSetting;
using testing::StandInEngine;
using testing::StandInLog;

ProjectSettings TestProject() {
  ProjectSettings project = ProjectSettings::ForFolder(L"data");
  project.entrypointArguments = {"a", "ร้าน"};
  return project;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HostWindowTest, TheEngineStartsAtTheClientSizeAndTheWindowShowsAtItsFirstFrame) {
  StandInLog log;
  HostWindow window(StandInEngine(), TestProject());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {1280, 720}));
  const RECT client = window.GetClientArea();
  // The size is read back from the window, as the client area need not equal the 1280 by 720 asked
  // for.
  const std::string size =
      std::to_string(client.right - client.left) + "x" + std::to_string(client.bottom - client.top);
  EXPECT_EQ(log.linesStartingWith("create "), std::vector<std::string>{"create " + size + " visible=0"});
  EXPECT_EQ(log.linesStartingWith("project "),
            std::vector<std::string>{"project data\\assets data\\icudtl.dat data\\app.so entrypoint="});
  EXPECT_EQ(log.linesStartingWith("argument "), (std::vector<std::string>{"argument a", "argument ร้าน"}));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));

  // Pumping delivers the frame message that the redraw request posted. The window is still hidden
  // when the frame starts and visible once the next-frame callback has returned.
  PumpPendingMessages();
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
  EXPECT_EQ(log.linesStartingWith("frame "), std::vector<std::string>{"frame visible=0"});
  EXPECT_EQ(log.linesStartingWith("after-frame "), std::vector<std::string>{"after-frame visible=1"});
}

TEST(HostWindowTest, WithoutAViewTheCreationFailsAndTheWindowStaysHidden) {
  // "view" leaves an engine without a view, while "engine" leaves neither; the creation has to
  // fail for both.
  for (const wchar_t* missing : {L"view", L"engine"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(missing)));
    StandInLog log;
    ScopedSetting fail(L"TAMBERLO_STANDIN_FAIL", missing);
    auto window = std::make_unique<HostWindow>(StandInEngine(), TestProject());
    EXPECT_FALSE(window->CreateNativeWindow(L"tamberlo", {10, 10}, {1280, 720}));
    PumpPendingMessages();
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    EXPECT_TRUE(log.linesStartingWith("registrar ").empty());
    // The controller is held until the object goes.
    EXPECT_TRUE(log.linesStartingWith("shutdown ").empty());
    window.reset();
    EXPECT_EQ(log.linesStartingWith("shutdown ").size(), 1u);
    EXPECT_TRUE(log.linesStartingWith("window-shown").empty());
  }
}

TEST(HostWindowTest, AMessageTheEngineAnswersNeverReachesTheWindow) {
  StandInLog log;
  ScopedSetting answer(L"TAMBERLO_STANDIN_ANSWER", std::to_wstring(WM_DPICHANGED));
  HostWindow window(StandInEngine(), TestProject());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  RECT before{};
  GetWindowRect(window.GetHandle(), &before);
  RECT suggested{30, 40, 830, 640};
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, 0, reinterpret_cast<LPARAM>(&suggested)), 42);
  RECT after{};
  GetWindowRect(window.GetHandle(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(Contains(log.lines(), "answered " + std::to_string(WM_DPICHANGED)));
}

TEST(HostWindowTest, AFontChangeReloadsTheEnginesFontsAndGoesOnToTheWindow) {
  StandInLog log;
  HostWindow window(StandInEngine(), TestProject());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0), 0);
  EXPECT_EQ(log.linesStartingWith("fonts").size(), 1u);
}

TEST(HostWindowTest, ClosingShutsTheEngineDownBeforeTheQuitMessage) {
  StandInLog log;
  HostWindow window(StandInEngine(), TestProject());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  window.SetQuitOnClose(true);
  PumpPendingMessages();
  // The close is posted, so it is handled inside the loop below, which ends at WM_QUIT. The quit=0
  // in the log tells that no quit message was waiting yet when the engine went down.
  PostMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  EXPECT_EQ(log.linesStartingWith("shutdown "), std::vector<std::string>{"shutdown window=alive quit=0"});
  EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST(HostWindowTest, ASecondCreationShutsTheFirstEngineDown) {
  StandInLog log;
  HostWindow window(StandInEngine(), TestProject());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  std::vector<std::string> order;
  for (const std::string& line : log.lines()) {
    if (line.rfind("create ", 0) == 0 || line.rfind("shutdown ", 0) == 0)
      order.push_back(line.substr(0, line.find(' ')));
  }
  // The second engine is still running when the log is read, hence a single shutdown, and it comes
  // before the second create.
  EXPECT_EQ(order, (std::vector<std::string>{"create", "shutdown", "create"}));
}

}  // namespace
}  // namespace tamberlo::windows
