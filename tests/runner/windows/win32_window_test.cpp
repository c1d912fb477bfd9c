#include "runner/windows/win32_window.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "runner/windows/window_class_registry.hpp"
#include "tests/runner/windows/host_test_support.hpp"

namespace tamberlo::windows {
namespace {

using testing::PumpPendingMessages;
using testing::ScopedSetting;
using testing::StandInEngine;

// Counts the destroy hook's runs.
class RecordingWindow : public Win32Window {
 public:
  RecordingWindow() : Win32Window(StandInEngine()) {}
  int destroyedHooks = 0;

 protected:
  void OnWindowDestroyed() override { ++destroyedHooks; }
};

RECT OuterRectangle(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return outer;
}

bool ClassRegistered() {
  // The structure's first member is its own size, which the system expects to be filled in; the
  // rest is zeroed.
  WNDCLASSEXW found{sizeof(found)};
  return GetClassInfoExW(GetModuleHandleW(nullptr), WindowClassRegistry::kWindowClassName, &found);
}

TEST(Win32WindowTest, TheWindowIsScaledToTheMonitorsDpiTruncatedTowardZero) {
  struct Case {
    const wchar_t* dpi;
    RECT outer;
  };
  // The origin and the size are scaled separately by dpi / 96, and the right and bottom edges
  // follow from the results. At 120 the factor is 1.25: 10 becomes 12.5 and is cut to 12, 1280
  // becomes 1600, so the right edge is 1612.
  const Case cases[] = {
      {L"96", {10, 10, 10 + 1280, 10 + 720}},
      {L"120", {12, 12, 12 + 1600, 12 + 900}},  // 12.5 truncated
      {L"144", {15, 15, 15 + 1920, 15 + 1080}},
      {L"168", {17, 17, 17 + 2240, 17 + 1260}},  // 17.5 truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.dpi)));
    // Has to be in place before the window is created, because the created rectangle depends on
    // it.
    ScopedSetting dpi(L"TAMBERLO_STANDIN_DPI", c.dpi);
    Win32Window window(StandInEngine());
    ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {1280, 720}));
    const RECT outer = OuterRectangle(window.GetHandle());
    EXPECT_EQ(outer.left, c.outer.left);
    EXPECT_EQ(outer.top, c.outer.top);
    EXPECT_EQ(outer.right, c.outer.right);
    EXPECT_EQ(outer.bottom, c.outer.bottom);
    // The size is the whole window's: the client area is smaller.
    const RECT client = window.GetClientArea();
    EXPECT_LT(client.right - client.left, outer.right - outer.left);
    EXPECT_LT(client.bottom - client.top, outer.bottom - outer.top);
    // Creating leaves the window hidden; showing it is a separate step.
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  }
}

TEST(Win32WindowTest, TheClassGoesWithTheLastWindowObject) {
  auto first = std::make_unique<Win32Window>(StandInEngine());
  auto second = std::make_unique<Win32Window>(StandInEngine());
  ASSERT_TRUE(first->CreateNativeWindow(L"one", {10, 10}, {300, 200}));
  ASSERT_TRUE(second->CreateNativeWindow(L"two", {20, 20}, {300, 200}));
  // The second window still uses the class here, so destroying the first must neither unregister
  // it nor touch the other window.
  first.reset();
  EXPECT_TRUE(ClassRegistered());
  EXPECT_TRUE(IsWindow(second->GetHandle()));
  second.reset();
  EXPECT_FALSE(ClassRegistered());

  // Registered again on next use.
  Win32Window third(StandInEngine());
  ASSERT_TRUE(third.CreateNativeWindow(L"three", {10, 10}, {300, 200}));
  EXPECT_TRUE(ClassRegistered());
}

TEST(Win32WindowTest, TheChildContentFillsTheClientAreaAndTakesTheFocus) {
  Win32Window window(StandInEngine());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  // Starts at 10 by 10 under the message-only parent, so both the later parent and the later size
  // can only come from the embedding.
  const HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  window.EmbedChildWindow(child);
  EXPECT_EQ(GetParent(child), window.GetHandle());
  // The result is the earlier visibility, as with ShowWindow: false on the first call, true once
  // the window is shown.
  EXPECT_FALSE(window.ShowNativeWindow());
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
  EXPECT_TRUE(window.ShowNativeWindow());

  auto expectFilled = [&] {
    RECT childRect{};
    GetWindowRect(child, &childRect);
    // Converts both corners from screen to client coordinates, since the client area is measured
    // from its own top left corner.
    MapWindowPoints(nullptr, window.GetHandle(), reinterpret_cast<POINT*>(&childRect), 2);
    const RECT client = window.GetClientArea();
    EXPECT_EQ(childRect.left, client.left);
    EXPECT_EQ(childRect.top, client.top);
    EXPECT_EQ(childRect.right, client.right);
    EXPECT_EQ(childRect.bottom, client.bottom);
  };
  expectFilled();
  // The size message is handled before this call returns, so the child can be checked again
  // without pumping messages.
  SetWindowPos(window.GetHandle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  expectFilled();

  // Clears the focus first, so that finding it on the child proves the activation put it there.
  SetFocus(nullptr);
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(GetFocus(), child);
}

TEST(Win32WindowTest, ADpiChangeTakesTheSuggestedRectangle) {
  Win32Window window(StandInEngine());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  // The rectangle is already meant for the new DPI and is taken as it is. Scaling it again by 120
  // / 96 would turn the width of 800 into 1000.
  RECT suggested{30, 40, 30 + 800, 40 + 600};
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested)),
            0);
  const RECT outer = OuterRectangle(window.GetHandle());
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(outer.right, 830);
  EXPECT_EQ(outer.bottom, 640);
}

TEST(Win32WindowTest, ASecondCreationTearsTheFirstWindowDown) {
  RecordingWindow window;
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  const HWND first = window.GetHandle();
  // The hook may have run during the first creation already, so later counts are compared with
  // this one and not with zero.
  const int hooksBefore = window.destroyedHooks;
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(window.GetHandle(), first);
  EXPECT_GT(window.destroyedHooks, hooksBefore);
}

TEST(Win32WindowTest, ClosingPostsTheQuitMessageOnlyWhenAsked) {
  for (bool quitOnClose : {false, true}) {
    SCOPED_TRACE(quitOnClose);
    RecordingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
    window.SetQuitOnClose(quitOnClose);
    const int hooksBefore = window.destroyedHooks;
    // Closing destroys the window within this call, so the handle is already null on the next
    // line.
    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(window.destroyedHooks, hooksBefore + 1);
    MSG quit;
    // The filter looks for the quit message alone, and PM_REMOVE takes it off the thread's queue
    // so that it can't reach a later test.
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, quitOnClose);
    PumpPendingMessages();
  }
}

TEST(Win32WindowTest, OtherMessagesGoToTheSystem) {
  Win32Window window(StandInEngine());
  ASSERT_TRUE(window.CreateNativeWindow(L"tamberlo", {10, 10}, {640, 480}));
  // WM_DWMCOLORIZATIONCOLORCHANGED is answered, the title is the system's.
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
  wchar_t title[32] = {};
  // The result counts the copied characters without the terminating null: 8 for "tamberlo".
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_GETTEXT, 32, reinterpret_cast<LPARAM>(title)), 8);
  EXPECT_EQ(std::wstring(title), L"tamberlo");
}

}  // namespace
}  // namespace tamberlo::windows
