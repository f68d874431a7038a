// Modeless dialogs shown from the message pump: drawn in their own window, closed with their
// dialog, driven without holding the pump up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/imgui/dialog_renderer.h"
#include "platform/imgui/modeless_dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_accelerators.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

namespace {

using namespace platform::win;
namespace imgui = platform::imgui;

constexpr UINT kPrivateMessage = WM_USER + 15;
// Filled by the procedure below and emptied in SetUp, like the list of command ids after it.
std::vector<UINT> received;
std::vector<int> commands;

// Keeps only the private message and commands, so that messages from creation or drawing don't
// disturb the counts. Of a command it stores the id in the low word and drops the notification
// code.
INT_PTR Recorder(Dialog*, UINT message, WPARAM wparam, LPARAM) {
  if (message == kPrivateMessage) received.push_back(message);
  if (message == WM_COMMAND) commands.push_back(LOWORD(wparam));
  return message == WM_COMMAND || message == kPrivateMessage;
}

const DialogItemTemplate kItems[] = {
    {.id = 1298, .kind = ControlKind::Static, .text = "メモ帳のテスト", .x = 5, .y = 5, .cx = 120, .cy = 10},
    {.id = 1, .kind = ControlKind::DefPushButton, .text = "OK", .x = 5, .y = 20, .cx = 50, .cy = 14},
    {.id = 1300, .kind = ControlKind::Edit, .text = "text", .x = 5, .y = 40, .cx = 120, .cy = 30},
};
const DialogTemplate kVisible{.id = 123, .font_points = 9, .x = 10, .y = 10, .cx = 140, .cy = 80,
                              .style = WS_VISIBLE, .items = kItems};

// Runs until the queue is empty. Peeking is also what opens, draws and closes the dialog windows,
// so a test sees the effect of showing, hiding or destroying a dialog only after a call to this.
void Pump() {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

class DialogModeless : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lets the tests run without a display. The last argument 0 keeps a driver that the
    // environment has already chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    received.clear();
    commands.clear();
    SetModalDialogLoop(nullptr);
    imgui::InstallDialogRenderer();
  }
  void TearDown() override {
    // The order matters: the dialogs are destroyed first and the pump runs while its hook is still
    // installed, so their windows can close before the hook is removed and the window system shuts
    // down.
    for (Dialog* dialog : made) DestroyWindow(dialog);
    Pump();
    SetMessagePumpHook(nullptr);
    SetModalDialogLoop(nullptr);
    ShutdownWindowSystem();
  }
  Dialog* Make(const DialogTemplate& layout) {
    Dialog* dialog = CreateDialogParamA(layout, nullptr, Recorder, 0);
    made.push_back(dialog);
    return dialog;
  }
  std::vector<Dialog*> made;
};

TEST_F(DialogModeless, AVisibleModelessDialogIsDrawnInItsOwnWindowAndIsNotBlank) {
  Dialog* dialog = Make(kVisible);
  ASSERT_NE(dialog, nullptr);
  Pump();
  const uint32_t id = imgui::ModelessDialogWindowId(dialog);
  // An id of 0 means that the dialog has no window.
  ASSERT_NE(id, 0u);
  EXPECT_NE(SDL_GetWindowFromID(id), nullptr);
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(imgui::SnapshotModelessDialog(dialog, &pixels, &width, &height));
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
  std::set<uint32_t> colours;
  // Packs the first three bytes of each four-byte pixel into one number and leaves out the fourth,
  // so a difference in that byte alone doesn't count as another colour.
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 4u);  // the button, the edit and the text, not the face colour alone
}

TEST_F(DialogModeless, HiddenAndChildDialogsGetNoWindowOfTheirOwn) {
  DialogTemplate hidden = kVisible;
  // Clearing the style removes WS_VISIBLE, so the dialog exists but gets a window only after
  // ShowWindow and another pump.
  hidden.style = 0;
  Dialog* dialog = Make(hidden);
  Pump();
  EXPECT_EQ(imgui::ModelessDialogWindowId(dialog), 0u);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  EXPECT_NE(imgui::ModelessDialogWindowId(dialog), 0u);
  DialogTemplate child = kVisible;
  // Visible but a child: this shows that being visible is not enough to get a window.
  child.style = WS_VISIBLE | WS_CHILD;
  Dialog* page = CreateDialogParamA(child, dialog, Recorder, 0);
  ASSERT_NE(page, nullptr);
  Pump();
  EXPECT_EQ(imgui::ModelessDialogWindowId(page), 0u);
}

TEST_F(DialogModeless, TheWindowGoesWhenTheDialogIsHiddenOrDestroyed) {
  Dialog* dialog = Make(kVisible);
  Pump();
  // Kept in a variable because after hiding the dialog the test has to ask SDL about the old
  // window.
  uint32_t id = imgui::ModelessDialogWindowId(dialog);
  ASSERT_NE(id, 0u);
  ShowWindow(dialog, SW_HIDE);
  Pump();
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  // Asked for afresh, since the window opened on showing the dialog again need not have the
  // earlier id.
  id = imgui::ModelessDialogWindowId(dialog);
  ASSERT_NE(id, 0u);
  DestroyWindow(dialog);
  Pump();
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
  EXPECT_EQ(imgui::ModelessDialogWindowId(dialog), 0u);
}

TEST_F(DialogModeless, ThePumpNeverWaitsAndDeliversTheDialogsPostedMessages) {
  Dialog* dialog = Make(kVisible);
  Pump();
  ASSERT_NE(imgui::ModelessDialogWindowId(dialog), 0u);
  PostMessage(dialog, kPrivateMessage, 0, 0);
  const Uint32 start = SDL_GetTicks();
  MSG message;
  // The loop never calls DispatchMessage, so the private message can reach the procedure only
  // through PeekMessage itself, and it must do so once, not on each pass. The limit of 5000 ms
  // allows 50 ms a pass, enough for a slow machine but not for a pump that blocks.
  for (int pass = 0; pass < 100; ++pass) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
  EXPECT_LT(SDL_GetTicks() - start, 5000u);
  EXPECT_EQ(received.size(), 1u);
  // A waiting GetMessage still returns what is queued.
  PostMessage(static_cast<HWND>(nullptr), WM_USER + 1, 0, 0);
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_USER + 1);
}

TEST_F(DialogModeless, F1PressedInTheWindowReachesTheDialogAsItsAccelerator) {
  Dialog* dialog = Make(kVisible);
  // One entry: the virtual key F1 without modifiers gives command 41027.
  const ACCEL keys[] = {{FVIRTKEY, VK_F1, 41027}};
  HACCEL table = CreateAcceleratorTable(keys, 1);
  ASSERT_TRUE(SetDialogAccelerators(dialog, table));
  Pump();
  const uint32_t id = imgui::ModelessDialogWindowId(dialog);
  ASSERT_NE(id, 0u);
  // F2 goes first and is not in the table, so it must produce no command. The list checked at the
  // end would show it.
  for (SDL_Scancode key : {SDL_SCANCODE_F2, SDL_SCANCODE_F1}) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    // Ties the key press to the dialog's window; without the id nothing would say which dialog it
    // belongs to.
    press.key.windowID = id;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = key;
    press.key.keysym.sym = SDL_GetKeyFromScancode(key);
    // The dialog windows' capture takes it on the way in: SDL reports it as filtered (0).
    ASSERT_GE(SDL_PushEvent(&press), 0);
  }
  Pump();
  EXPECT_EQ(commands, std::vector<int>{41027});
  DestroyAcceleratorTable(table);
}

}  // namespace
