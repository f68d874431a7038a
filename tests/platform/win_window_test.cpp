/*
 * Exercises the platform layer's window, message, display, cursor, message box and clipboard
 * functions against a live window, by default on SDL's offscreen driver. The window's procedure,
 * Record, appends each message to the shared list seen and then passes it to DefWindowProc, so a
 * test acts on the window and compares the list with the messages it expects. SetUp empties the
 * list after creating the window, which leaves a test only the messages it caused itself. TearDown
 * destroys the window held in the fixture, so a test that has destroyed it puts a new one in its
 * place first.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/win/clipboard.h"
#include "platform/win/cursor.h"
#include "platform/win/display.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

namespace win = platform::win;

namespace {

struct Seen {
  HWND window;
  win::UINT message;
  win::WPARAM wparam;
  win::LPARAM lparam;
};
std::vector<Seen> seen;
// While true, Record answers WM_CREATE with -1, which makes the creation fail. SetUp sets it back
// to false before it creates the fixture's window, so a refusal left over from one test cannot
// break the next.
bool refuseCreation = false;

win::LRESULT Record(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  seen.push_back({window, message, wparam, lparam});
  if (message == win::WM_CREATE && refuseCreation) return -1;
  return win::DefWindowProc(window, message, wparam, lparam);
}

class WinWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 0, keeps a driver already named in the environment; offscreen is only the
    // default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Registered again before each test under the same name. The result is not checked here: a
    // missing class shows up as the null window below.
    win::RegisterClassExA({0, Record, "window-test"});
    refuseCreation = false;
    window = Create(nullptr);
    ASSERT_NE(window, nullptr);
    seen.clear();
  }
  void TearDown() override {
    win::DestroyWindow(window);
    win::ResetMessageQueue();
    // A handler may hold references to a test's locals, so none is left installed once the test is
    // over.
    win::SetMessageBoxHandler(nullptr);
  }
  // The window lies at (40,30) and is 200 by 100; the coordinate test counts on that position. The
  // owner goes in the parent argument, and null makes an unowned window.
  static HWND Create(HWND owner) {
    return win::CreateWindowExA(0, "window-test", "window", 0, 40, 30, 200, 100, owner, nullptr);
  }
  std::vector<win::UINT> Kinds() const {
    std::vector<win::UINT> kinds;
    for (const Seen& entry : seen) kinds.push_back(entry.message);
    return kinds;
  }
  HWND window = nullptr;
};

}  // namespace

TEST_F(WinWindow, PlacementChangesAreAnnouncedAtOnce) {
  // SWP_NOZORDER makes the call ignore InsertAfter::Top. The move is announced before the size,
  // and the messages are in seen as soon as the call returns, with no queue to pump.
  ASSERT_TRUE(win::SetWindowPos(window, win::InsertAfter::Top, 50, 60, 300, 150, win::SWP_NOZORDER));
  ASSERT_EQ(Kinds(), (std::vector<win::UINT>{win::WM_MOVE, win::WM_SIZE}));
  EXPECT_EQ(win::GET_X_LPARAM(seen[0].lparam), 50);
  EXPECT_EQ(win::GET_Y_LPARAM(seen[0].lparam), 60);
  EXPECT_EQ(seen[1].wparam, win::SIZE_RESTORED);
  EXPECT_EQ(seen[1].lparam, win::MAKELPARAM(300, 150));
  win::RECT rect;
  win::GetWindowRect(window, &rect);
  // The edges are position plus size: 50+300=350 and 60+150=210. The client area has the same 300
  // by 150, so this window has no border to subtract.
  EXPECT_EQ(rect, (win::RECT{50, 60, 350, 210}));
  win::GetClientRect(window, &rect);
  EXPECT_EQ(rect, (win::RECT{0, 0, 300, 150}));
  seen.clear();
  // Nothing changes: nothing is announced.
  win::SetWindowPos(window, win::InsertAfter::Top, 50, 60, 300, 150, win::SWP_NOZORDER);
  // The flags switch off both position and size, so 0,0 and 999,999 differ from the current
  // placement and still must change nothing.
  win::SetWindowPos(window, win::InsertAfter::Top, 0, 0, 999, 999, win::SWP_NOZORDER | win::SWP_NOMOVE | win::SWP_NOSIZE);
  EXPECT_TRUE(seen.empty());
  win::SetWindowPos(window, win::InsertAfter::TopMost, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  EXPECT_NE(win::GetWindowExStyle(window) & win::WS_EX_TOPMOST, 0u);
}

TEST_F(WinWindow, MinimisingAndRestoringSendSizeMessages) {
  // ShowWindow returns whether the window was visible before the call: false here, as it was
  // created with style 0, and true for SW_RESTORE below, because a minimised window still counts
  // as visible.
  EXPECT_FALSE(win::ShowWindow(window, win::SW_SHOWMINIMIZED));
  EXPECT_TRUE(win::IsIconic(window));
  EXPECT_TRUE(win::IsWindowVisible(window));
  EXPECT_NE(win::GetWindowStyle(window) & win::WS_MINIMIZE, 0u);
  win::ShowWindow(window, win::SW_SHOW);  // showing keeps it minimised
  EXPECT_TRUE(win::IsIconic(window));
  EXPECT_TRUE(win::ShowWindow(window, win::SW_RESTORE));
  EXPECT_FALSE(win::IsIconic(window));
  // Two messages for three calls: the SW_SHOW in between changed no size and so added none.
  ASSERT_EQ(Kinds(), (std::vector<win::UINT>{win::WM_SIZE, win::WM_SIZE}));
  EXPECT_EQ(seen[0].wparam, win::SIZE_MINIMIZED);
  EXPECT_EQ(seen[1].wparam, win::SIZE_RESTORED);
  win::ShowWindow(window, win::SW_HIDE);
  EXPECT_FALSE(win::IsWindowVisible(window));
}

TEST_F(WinWindow, DestroyingAWindowTakesItsOwnedWindowsTimersAndMenuWithIt) {
  HWND owned = Create(window);
  ASSERT_NE(owned, nullptr);
  win::HMENU menu = win::CreateMenu();
  // The window takes the menu over here, which is why destroying the window below also ends the
  // menu.
  win::SetMenu(window, menu);
  win::SetTimer(window, 1, 10, nullptr);
  // Drops the messages that creating the owned window recorded, so that the count below covers
  // destruction alone.
  seen.clear();
  ASSERT_TRUE(win::DestroyWindow(window));
  // One message per window, the owned window's first: its owner still exists while it goes.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].window, owned);
  EXPECT_EQ(seen[0].message, win::WM_DESTROY);
  EXPECT_EQ(seen[1].window, window);
  EXPECT_FALSE(win::IsWindow(owned));
  EXPECT_FALSE(win::IsWindow(window));
  EXPECT_FALSE(win::IsMenu(menu));
  EXPECT_FALSE(win::DestroyWindow(window));
  // TearDown needs a live window to destroy.
  window = Create(nullptr);
}

TEST_F(WinWindow, CreationRefusedByTheProcedureOrAnUnknownClassFails) {
  refuseCreation = true;
  EXPECT_EQ(Create(nullptr), nullptr);
  refuseCreation = false;
  EXPECT_EQ(win::CreateWindowExA(0, "no-such-class", "x", 0, 0, 0, 1, 1, nullptr, nullptr), nullptr);
  // The error text has to name the class that was asked for, so a log shows which registration is
  // absent.
  EXPECT_NE(win::GetLastWindowError().find("no-such-class"), std::string::npos);
}

TEST_F(WinWindow, CloseGoesThroughTheProcedureToDestruction) {
  // Posting only queues the command; nothing reaches Record until the loop dispatches it. From
  // there DefWindowProc leads from SC_CLOSE to WM_CLOSE and on to destruction.
  win::PostMessage(window, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  win::MSG message;
  // The loop also ends when the queue runs empty, so a chain that breaks off fails the
  // expectations below instead of hanging the test.
  while (win::IsWindow(window) && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
    win::DispatchMessage(&message);
  }
  EXPECT_FALSE(win::IsWindow(window));
  EXPECT_EQ(Kinds(), (std::vector<win::UINT>{win::WM_SYSCOMMAND, win::WM_CLOSE, win::WM_DESTROY}));
  window = Create(nullptr);
}

TEST_F(WinWindow, ScreenAndClientCoordinates) {
  win::POINT point{5, 7};
  ASSERT_TRUE(win::ClientToScreen(window, &point));
  // The window's origin (40,30) is added: 5+40=45 and 7+30=37.
  EXPECT_EQ(point.x, 45);
  EXPECT_EQ(point.y, 37);
  ASSERT_TRUE(win::ScreenToClient(window, &point));
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 7);
  // The cursor position is the process's, and moving it queues SDL motion events that would
  // reach the next test's window: later tests find the cursor where this one found it.
  win::POINT before;
  win::GetCursorPos(&before);
  win::SetCursorPos(100, 120);
  win::GetCursorPos(&point);
  win::SetCursorPos(before.x, before.y);
  SDL_FlushEvent(SDL_MOUSEMOTION);
  EXPECT_EQ(point.x, 100);
  EXPECT_EQ(point.y, 120);
}

TEST_F(WinWindow, DisplaysAndModes) {
  // Monitors are numbered from 1, and 0 means none, as the checks below show. EnumDisplaySettings
  // counts displays from 0 instead, so the same display is 1 in one call and 0 in the other.
  ASSERT_GE(win::GetMonitorCount(), 1);
  win::MONITORINFO info;
  ASSERT_TRUE(win::GetMonitorInfo(1, &info));
  EXPECT_TRUE(info.primary);
  EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, win::GetSystemMetrics(win::SM_CXSCREEN));
  EXPECT_EQ(info.rcMonitor.bottom - info.rcMonitor.top, win::GetSystemMetrics(win::SM_CYSCREEN));
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CXDRAG), 4);
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CYDRAG), 4);
  EXPECT_EQ(win::MonitorFromRect(win::RECT{}, win::MONITOR_DEFAULTTONEAREST), 1);
  // A rectangle far off the screen tells the two defaults apart: one answers 0, the other falls
  // back to the nearest monitor.
  EXPECT_EQ(win::MonitorFromRect(win::RECT{-5000, -5000, -4000, -4000}, win::MONITOR_DEFAULTTONULL), 0);
  EXPECT_EQ(win::MonitorFromRect(win::RECT{-5000, -5000, -4000, -4000}, win::MONITOR_DEFAULTTONEAREST), 1);
  EXPECT_FALSE(win::GetMonitorInfo(0, &info));
  win::DisplayMode mode;
  ASSERT_TRUE(win::EnumDisplaySettings(0, win::kCurrentDisplayMode, &mode));
  EXPECT_GT(mode.width, 0u);
  EXPECT_TRUE(win::EnumDisplaySettings(0, 0, &mode));
  EXPECT_FALSE(win::EnumDisplaySettings(0, 100000, &mode));
  EXPECT_FALSE(win::EnumDisplaySettings(7, 0, &mode));
}

TEST_F(WinWindow, MessageBoxesTakeCodePage932TextAndTheHandlerAnswers) {
  std::string text;
  win::SetMessageBoxHandler([&](HWND, const std::string& utf8, const std::string&, win::UINT type) {
    text = utf8;
    // The low four bits of the type hold the button set; the mask drops icon and other flags
    // before the comparison.
    return (type & 0xF) == win::MB_YESNO ? win::IDNO : win::IDOK;
  });
  EXPECT_EQ(win::MessageBoxA(window, "\x82\xA0", "caption", win::MB_YESNO), win::IDNO);  // U+3042
  EXPECT_EQ(text, "\xE3\x81\x82");
  win::SetMessageBoxHandler(nullptr);
  // The offscreen driver shows nothing: the box fails as an unshowable box does.
  EXPECT_EQ(win::MessageBoxA(window, "text", "caption", win::MB_OK), 0);
}

TEST_F(WinWindow, ClipboardKeepsUnicodeText) {
  // The string is nine characters long with a NUL as its fifth. Only the four before the NUL come
  // back, as clipboard text ends at its first NUL.
  ASSERT_TRUE(win::SetClipboardUnicodeText(std::wstring(L"log\u3042") + L'\0' + L"rest"));
  EXPECT_EQ(win::GetClipboardUnicodeText(), L"log\u3042");
}
