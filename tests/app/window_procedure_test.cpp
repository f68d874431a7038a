/*
 * Drives the main window procedure with messages and checks what it does to the global state, the
 * stored settings and the services behind it. The fakes append a line to a shared call log, so
 * comparing the log checks both which services were called and in what order. Send delivers a
 * message at once, while posted messages and timers take effect when Flush runs the queue. Many
 * tests clear the log between steps, because preparing a window, for example by minimising it, can
 * add entries of its own.
 */
#include "app/window/window_procedure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/window/window_messages.h"
#include "platform/clock/clock.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "tests/app/window_test_fakes.h"

namespace win = platform::win;
using window_test::calls;
using window_test::MainWindowTest;

namespace {

using Calls = std::vector<std::string>;

// Kept between tests, so a test should advance the counter by a difference and not assume that it
// starts at zero.
uint32_t fakeTicks = 0;
uint32_t FakeTicks() { return fakeTicks; }

class WindowProcedure : public MainWindowTest {
 protected:
  // Packs the id into the low word and the code into the high word of wParam. The id is cut to 16
  // bits, which the ids used here fit into.
  void Command(uint32_t id, uint16_t code = 0) { Send(win::WM_COMMAND, win::MAKEWPARAM(static_cast<uint16_t>(id), code)); }
};

}  // namespace

// ---- activation -------------------------------------------------------------------------------

TEST_F(WindowProcedure, WindowedActivationKeepsTheGameRunningInTheBackgroundUnlessAsked) {
  struct Case {
    const char* name;
    bool active;
    int pauseInactive;
    bool minimised;
    int windowActive;
    int paused;
    int safetyPause;
  };
  // With PauseInactive off, a visible window keeps running behind another application and
  // SafetyPause is stored as 1. Asking for the pause, or minimising, stops the game and stores 0.
  const Case cases[] = {
      {"activated", true, 0, false, 1, 0, 0},
      {"another application in front", false, 0, false, 1, 0, 1},
      {"another application, PauseInactive", false, 1, false, 0, 1, 0},
      {"minimised", false, 0, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PauseInactive = c.pauseInactive;
    // An activation starts from the paused state, so ending with 0 shows that the game was really
    // resumed.
    paused = c.active ? 1 : 0;
    if (c.minimised) win::ShowWindow(mainWindow, win::SW_SHOWMINIMIZED);
    // Minimising already pauses the game and logs calls, so the log is emptied to leave only the
    // effects of the activation message.
    calls.clear();
    Send(kActivationMessage, c.active ? 1 : 0);
    EXPECT_EQ(windowActive, c.windowActive);
    EXPECT_EQ(paused, c.paused);
    EXPECT_EQ(StoredDword("SafetyPause"), c.safetyPause);
    if (c.paused) {
      EXPECT_EQ(calls, (Calls{"PauseMusic", "StopLoops", "StopAllVoices", "SetAcquire 7 off"}));
    } else {
      // Only a real activation resynchronises the keys. A window that merely keeps running in the
      // background gets its sound and input back without that step.
      const bool resync = c.active;
      Calls expected = {"ResumeMusic", "PlayLoops", "SetAcquire 7 on"};
      if (resync) expected.push_back("SyncKeyState");
      EXPECT_EQ(calls, expected);
    }
    // Undoes the minimised case, so that no row leaves an iconic window to the next one.
    win::ShowWindow(mainWindow, win::SW_RESTORE);
  }
}

TEST_F(WindowProcedure, FullscreenDeactivationMinimisesAndPausesButNotWhileClosing) {
  isWindowed = 0;
  Send(kActivationMessage, 0);
  EXPECT_TRUE(win::IsIconic(mainWindow));
  EXPECT_EQ(windowActive, 0);
  EXPECT_EQ(paused, 1);
  Send(kActivationMessage, 1);
  EXPECT_EQ(windowActive, 1);
  EXPECT_EQ(paused, 0);

  // A disguise may ask for another show command (the tray hides the window).
  disguise.hiddenCommand = win::SW_HIDE;
  // The window was minimised by the earlier deactivation and has to be visible again for the hide
  // command to show an effect.
  win::ShowWindow(mainWindow, win::SW_RESTORE);
  Send(kActivationMessage, 0);
  EXPECT_FALSE(win::IsWindowVisible(mainWindow));
  win::ShowWindow(mainWindow, win::SW_SHOW);

  // Once closing is set, losing the front must change nothing. The two values are set by hand so
  // that any pause would be noticed.
  closing = 1;
  windowActive = 1;
  paused = 0;
  Send(kActivationMessage, 0);
  EXPECT_EQ(windowActive, 1);
  EXPECT_EQ(paused, 0);
}

TEST_F(WindowProcedure, ActivationNeedsTheGraphicsApplication) {
  display.application = false;
  // Without the graphics application the message is ignored: the window still counts as active,
  // SafetyPause becomes neither 0 nor 1, and no service is called.
  Send(kActivationMessage, 0);
  EXPECT_EQ(windowActive, 1);
  EXPECT_EQ(StoredDword("SafetyPause"), -1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WindowProcedure, AnActiveDisguiseKeepsTheGamePausedOnActivation) {
  disguise.isActive = true;
  paused = 1;
  // Activation would normally clear the pause, but an active disguise takes precedence and the
  // game stays stopped.
  Send(kActivationMessage, 1);
  EXPECT_EQ(paused, 1);
}

TEST_F(WindowProcedure, MinimisingPausesAndRestoringResumesAndRefitsTheWindow) {
  win::ShowWindow(mainWindow, win::SW_SHOWMINIMIZED);
  EXPECT_EQ(windowActive, 0);
  EXPECT_EQ(paused, 1);
  win::ShowWindow(mainWindow, win::SW_RESTORE);
  EXPECT_EQ(windowActive, 1);
  EXPECT_EQ(paused, 0);
  // A restored window whose size drifted is sized back to the screen size.
  win::SetWindowPos(mainWindow, win::InsertAfter::Top, 0, 0, 100, 80, win::SWP_NOMOVE | win::SWP_NOZORDER);
  // The size is checked once the queue has run. It is the client area, not the outer frame, that
  // must match the screen size.
  Flush();
  win::RECT rect;
  win::GetClientRect(mainWindow, &rect);
  EXPECT_EQ(rect.right, ScreenWidth);
  EXPECT_EQ(rect.bottom, ScreenHeight);
}

TEST_F(WindowProcedure, TheClickThatActivatesTheWindowIsNotDelivered) {
  window_test::HookProcess process;
  // Activation by a click arms a one-time filter: the next button press only resynchronises the
  // keys, and the press after that reaches the process.
  Send(win::WM_ACTIVATE, win::WA_CLICKACTIVE);
  calls.clear();
  Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON);
  EXPECT_EQ(calls, Calls{"SyncKeyState"});
  Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON);
  EXPECT_EQ(process.seen, (std::vector<uint32_t>{win::WM_ACTIVATE, win::WM_LBUTTONDOWN}));
  // Activation by keyboard swallows nothing.
  Send(win::WM_ACTIVATE, win::WA_ACTIVE);
  Send(win::WM_RBUTTONDOWN, win::MK_RBUTTON);
  EXPECT_EQ(process.seen.back(), win::WM_RBUTTONDOWN);
}

// ---- the order of the procedure ---------------------------------------------------------------

TEST_F(WindowProcedure, DisguiseInputMenusAndTopProcessSeeMessagesInThatOrder) {
  window_test::HookProcess process;
  disguise.isActive = true;
  disguise.passMessages = false;
  // The results help to tell the stages apart: a message held back by the disguise returns 0, one
  // consumed by input returns 1. Each step opens the stage just tested and closes the next, until
  // the message finally reaches the process.
  EXPECT_EQ(Send(win::WM_USER + 99), 0);
  EXPECT_TRUE(process.seen.empty());
  disguise.passMessages = true;
  input.consume = true;
  EXPECT_EQ(Send(win::WM_USER + 99), 1);
  EXPECT_TRUE(process.seen.empty());
  input.consume = false;
  menus.consume = true;
  EXPECT_EQ(Send(win::WM_USER + 99), 0);
  EXPECT_TRUE(process.seen.empty());
  menus.consume = false;
  Send(win::WM_USER + 99);
  EXPECT_EQ(process.seen, std::vector<uint32_t>{win::WM_USER + 99});
}

TEST_F(WindowProcedure, MaximumSizesAreUnlimited) {
  // The structure starts zeroed, so the large limits can only come from the procedure, which
  // writes through the pointer in lParam.
  win::MINMAXINFO info{};
  Send(win::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
  EXPECT_EQ(info.ptMaxSize.x, 0x7FFFFFFF);
  EXPECT_EQ(info.ptMaxTrackSize.y, 0x7FFFFFFF);
}

TEST_F(WindowProcedure, FullscreenRefusesSystemCommandsOtherThanClose) {
  window_test::HookProcess process;
  // The screen saver command is sent while still windowed, and it does not reach the process
  // either.
  Send(win::WM_SYSCOMMAND, win::SC_SCREENSAVE);
  isWindowed = 0;
  Send(win::WM_SYSCOMMAND, win::SC_MINIMIZE);
  EXPECT_FALSE(win::IsIconic(mainWindow));
  EXPECT_TRUE(process.seen.empty());
  // Close is let through, and its default handling sends WM_CLOSE. The process therefore sees both
  // messages, and the user is asked to confirm.
  Send(win::WM_SYSCOMMAND, win::SC_CLOSE);
  EXPECT_EQ(process.seen, (std::vector<uint32_t>{win::WM_SYSCOMMAND, win::WM_CLOSE}));
  EXPECT_EQ(calls, Calls{"ConfirmQuit"});
}

// ---- keys and characters ----------------------------------------------------------------------

TEST_F(WindowProcedure, PauseTogglesAndSpaceStepsOneFrameWhilePaused) {
  // Space has no stepping function while the game is running, so this press must leave singleStep
  // at 0.
  Send(win::WM_KEYDOWN, win::VK_SPACE);
  EXPECT_EQ(singleStep, 0);
  Send(win::WM_KEYDOWN, win::VK_PAUSE);
  EXPECT_EQ(paused, 1);
  Send(win::WM_KEYDOWN, win::VK_SPACE);
  // A step is a raised singleStep together with a cleared pause. Pressing Pause in that state
  // withdraws the step and stops the game again.
  EXPECT_EQ(singleStep, 1);
  EXPECT_EQ(paused, 0);
  Send(win::WM_KEYDOWN, win::VK_PAUSE);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(singleStep, 0);
  disguise.isActive = true;
  // Under a disguise the Pause key must not resume the game, so paused stays 1 instead of toggling
  // to 0.
  Send(win::WM_KEYDOWN, win::VK_PAUSE);
  EXPECT_EQ(paused, 1);
}

TEST_F(WindowProcedure, TypedCharactersKeepTheLast79) {
  // The digits repeat every ten characters, so the text shows which ones were kept. Of indexes 0
  // to 99, the last 79 are 21 to 99, which start with '1' and end with '9'.
  for (int i = 0; i < 100; ++i) Send(win::WM_CHAR, static_cast<uintptr_t>('0' + i % 10));
  ASSERT_EQ(std::strlen(typedChars), 79u);
  EXPECT_EQ(typedChars[0], '1');   // character 21 of 100
  EXPECT_EQ(typedChars[78], '9');  // the last one
}

TEST_F(WindowProcedure, ShiftPrintScreenWritesTheDebugStatus) {
  // Releasing Print Screen without Shift must not write anything; the same release with Shift held
  // does.
  Send(win::WM_KEYUP, win::VK_SNAPSHOT);
  EXPECT_TRUE(calls.empty());
  win::SetMessageKeyDown(win::VK_LSHIFT, true);
  Send(win::WM_KEYUP, win::VK_SNAPSHOT);
  EXPECT_EQ(calls, Calls{"LogDebugStatus"});
}

// ---- commands -----------------------------------------------------------------------------------

TEST_F(WindowProcedure, CommandsReachTheirServices) {
  // The system menu row below depends on this permission; without it the command would log
  // nothing.
  scenario.flags.systemMenuAllowed = true;
  struct Case {
    uint32_t id;
    uint16_t code;
    Calls expected;
  };
  // For a slot command the code selects the mode: 0 passes 0, the load code passes 1 and the save
  // code -1. The quick commands fix the mode themselves and pass -1 as the last argument. An id
  // with no handler, such as 40900, leaves the log empty.
  const std::vector<Case> cases = {
      {40205, 0, {"HandleSaveLoadHotkey 40205 0 0"}},
      {40205, kSlotModeLoadCode, {"HandleSaveLoadHotkey 40205 1 0"}},
      {40310, 0, {"HandleSaveLoadHotkey 40310 0 0"}},
      {40499, kSlotModeSaveCode, {"HandleSaveLoadHotkey 40499 -1 0"}},
      {command::kQuickLoad, 0, {"HandleSaveLoadHotkey 40200 1 -1"}},
      {command::kQuickSave, 0, {"HandleSaveLoadHotkey 40400 -1 -1"}},
      {command::kReturnToTitle, 0, {"ConfirmReturnToTitle"}},
      {command::kSaveScreenshot, 0, {"PlayEffect se005", "SaveScreenshot"}},
      {command::kSettingsF9, 0, {"OpenSettingsDialog 41013 paused", "SyncKeyState"}},
      {command::kSettingsPage2, 0, {"OpenSettingsDialog 41051 paused", "SyncKeyState"}},
      {command::kToggleFrameRate, 0, {"ToggleFrameRate"}},
      {command::kToggleSkip, 0, {"ToggleSkip"}},
      {command::kToggleAuto, 0, {"ToggleAutoMode"}},
      {command::kBacklog, 0, {"OpenBacklog"}},
      {command::kSystemMenu, 0, {"ToggleSystemMenu", "PlayEffect se003"}},
      {command::kSupportMail, 0, {"SendSupportMail"}},
      {command::kDisguise, 0, {"ToggleDisguise"}},
      {command::kAbout, 0, {"AboutDialog", "SyncKeyState"}},
      {command::kRestartScript, 0, {"RestartGameScript"}},
      {command::kPopupBack, 0, {"PlayEffect se002"}},
      {command::kShowPopupMenu, 0, {}},  // nothing before the pop-up menu exists
      {command::kMakerSite, 0, {"Open https://www.example.com/ostrelan/"}},
      {command::kShop2, 0, {"Open https://www.example.com/shop/2/"}},
      {40900, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    Command(c.id, c.code);
    EXPECT_EQ(calls, c.expected);
    // Some commands pause the game or open a dialog while they run, so both values must be back to
    // 0 before the next command.
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(dialogBoxDepth, 0);
  }
  // The sound depends on the result of the toggle: se001 when the menu opens, se003 in the table
  // above when it does not.
  menus.systemMenuOpens = true;
  calls.clear();
  Command(command::kSystemMenu);
  EXPECT_EQ(calls, (Calls{"ToggleSystemMenu", "PlayEffect se001"}));
  // Without permission the menu is not toggled, and no sound is played either.
  scenario.flags.systemMenuAllowed = false;
  calls.clear();
  Command(command::kSystemMenu);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WindowProcedure, TheManualOpensFromTheDocumentFolder) {
  Command(command::kManual);
  ASSERT_EQ(calls.size(), 1u);
  // Only the end of the path is fixed; what precedes it depends on where the documents are, so the
  // test searches for the fragment.
  EXPECT_NE(calls[0].find("doc/manual.pdf"), std::string::npos) << calls[0];
}

TEST_F(WindowProcedure, WhileDisguisedOnlyQuitAndTheDisguiseCommandsWork) {
  disguise.isActive = true;
  // These commands normally act or open something, but while disguised they must leave no trace in
  // the log.
  for (uint32_t id : {command::kToggleScreenMode, command::kToggleSkip, command::kQuickSave, command::kMakerSite,
                      command::kManual, command::kSettings}) {
    Command(id);
  }
  EXPECT_TRUE(calls.empty());
  Command(command::kDisguise);
  Command(command::kDisguiseRestore);
  EXPECT_EQ(calls, (Calls{"ToggleDisguise", "EndDisguise", "SyncKeyState"}));
  EXPECT_EQ(paused, 0);
  calls.clear();
  // Ending the disguise came just before, so it is switched on again to send the quit question to
  // the disguise instead of the normal confirmation.
  disguise.isActive = true;
  disguise.quitAnswer = 1;  // the disguise refuses
  Command(command::kQuit);
  EXPECT_EQ(calls, Calls{"AskQuit"});
  EXPECT_EQ(closing, 0);
  EXPECT_TRUE(win::IsWindow(mainWindow));
}

TEST_F(WindowProcedure, ScreenshotsArePostedOnlyWithNetworkAndPermission) {
  // Without network and permission the command still takes the screenshot and merely leaves out
  // the upload dialog.
  Command(command::kSaveAndPostScreenshot);
  EXPECT_EQ(calls, (Calls{"PlayEffect se005", "SaveScreenshot"}));
  ConnectNetwork = 1;
  scenario.flags.postingAllowed = true;
  calls.clear();
  Command(command::kSaveAndPostScreenshot);
  EXPECT_EQ(calls, (Calls{"PlayEffect se005", "SaveScreenshot", "UploadDialog /shots/260101_000000.png"}));
  // If no picture was saved there is nothing to post, even with network and permission in place.
  cursor.screenshotSaved = false;
  calls.clear();
  Command(command::kSaveAndPostScreenshot);
  EXPECT_EQ(calls, (Calls{"PlayEffect se005", "SaveScreenshot"}));
}

TEST_F(WindowProcedure, CaptureFormatIsWrittenOnlyWhenItDiffersOrExists) {
  // Choosing the value already in effect while none is stored writes nothing, so the setting stays
  // absent.
  Command(command::kCapturePng);  // the default, nothing stored yet
  EXPECT_EQ(CaptureFormat, 3);
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "CaptureFormat"));
  Command(command::kCaptureJpeg);
  EXPECT_EQ(StoredDword("CaptureFormat"), 1);
  // An entry now exists, so going back to the default must overwrite it; otherwise the stored 1
  // would remain.
  Command(command::kCapturePng);
  EXPECT_EQ(StoredDword("CaptureFormat"), 3);
  Command(command::kCaptureBmp);
  EXPECT_EQ(CaptureFormat, 0);
  EXPECT_EQ(StoredDword("CaptureFormat"), 0);
}

TEST_F(WindowProcedure, BattleTextToggleIsWrittenUnlessItBecomesTheAbsentDefault) {
  window_test::HookProcess process;
  Command(command::kToggleBattleText);
  EXPECT_EQ(BtlTextVisible, 0);
  EXPECT_EQ(StoredDword("BtlTextVisible"), 0);
  // The value returns to 1, but the entry written by the first toggle exists, so it has to be
  // updated instead of skipped.
  Command(command::kToggleBattleText);
  EXPECT_EQ(StoredDword("BtlTextVisible"), 1);
  // The change messages are counted after the queue has run, one for each of the two toggles.
  Flush();
  EXPECT_EQ(std::count(process.seen.begin(), process.seen.end(), kSettingsChangedMessage), 2);
}

TEST_F(WindowProcedure, InFullscreenDesktopCommandsAskToLeaveFullscreenFirst) {
  isWindowed = 0;
  int asked = 0;
  int answer = win::IDNO;
  // The handler captures answer by reference, so changing the variable later changes the reply to
  // the next box.
  win::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, win::UINT type) {
    ++asked;
    EXPECT_EQ(caption, "\xE8\xAD\xA6\xE5\x91\x8A\xEF\xBC\x81");  // 警告！
    // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading does not leave
    // fullscreen.
    EXPECT_EQ(type, win::MB_YESNO | win::MB_ICONEXCLAMATION | win::MB_DEFBUTTON2);
    EXPECT_EQ(dialogBoxMode, 1);
    (void)text;
    return answer;
  });
  Command(command::kMakerSite);
  Command(command::kSupportMail);
  // Answering No drops the command: both boxes were shown, yet no service was called.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(calls.empty());
  answer = win::IDYES;
  Command(command::kSupportMail);
  EXPECT_EQ(calls, Calls{"SendSupportMail"});
}

TEST_F(WindowProcedure, SettingsFromTheMenuWaitForEnterToBeReleasedAndDropWaitingKeys) {
  window_test::HookProcess process;
  // While Enter is still down the command does not open the dialog but waits in the queue, so the
  // log stays empty.
  win::SetAsyncKeyDown(win::VK_RETURN, true);
  Command(command::kSettings);
  EXPECT_TRUE(calls.empty());
  win::SetAsyncKeyDown(win::VK_RETURN, false);
  win::PostMessage(mainWindow, win::WM_KEYDOWN, win::VK_RETURN, 0);  // behind the command again
  Flush();
  EXPECT_EQ(calls, (Calls{"OpenSettingsDialog 41050 paused", "SyncKeyState"}));
  // The waiting Enter press must be discarded when the dialog is opened, or the process would
  // receive it as a fresh key.
  EXPECT_EQ(std::count(process.seen.begin(), process.seen.end(), win::WM_KEYDOWN), 0);
}

// ---- the fullscreen pop-up menu ----------------------------------------------------------------

TEST_F(WindowProcedure, TheTopEdgeInFullscreenBuildsThePopupMenuOnce) {
  // Opening needs fullscreen, no mouse button held and the pointer on row 0. The first three moves
  // each fail one of these conditions, and only the fourth builds the menu.
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 0));
  EXPECT_EQ(popupMenu, nullptr);  // windowed: nothing
  isWindowed = 0;
  Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(10, 0));
  EXPECT_EQ(popupMenu, nullptr);  // a button is held
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 5));
  EXPECT_EQ(popupMenu, nullptr);  // below the edge
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 0));
  ASSERT_NE(popupMenu, nullptr);
  win::HMENU first = popupSubMenu;
  EXPECT_EQ(win::GetSubMenu(popupMenu, 0), popupSubMenu);
  const int count = win::GetMenuItemCount(popupSubMenu);
  EXPECT_EQ(win::GetMenuItemID(popupSubMenu, count - 1), command::kPopupBack);
  // A second touch of the edge must reuse the menu already built, so the handle stays the same.
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 0));
  EXPECT_EQ(popupSubMenu, first);
  win::MSG message;
  // Takes this command off the queue, so Flush cannot run it. One opening sound is expected once
  // the rest has been processed.
  ASSERT_TRUE(win::PeekMessage(&message, nullptr, win::WM_COMMAND, win::WM_COMMAND, win::PM_REMOVE));
  EXPECT_EQ(message.wParam, command::kShowPopupMenu);
  Flush();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayEffect se001"), 1);
  // A disguise stops it, unless the fullscreen disguise is the black screen.
  disguise.isActive = true;
  calls.clear();
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 0));
  // PM_NOREMOVE only looks, so the check itself does not alter the queue.
  EXPECT_FALSE(win::PeekMessage(&message, nullptr, win::WM_COMMAND, win::WM_COMMAND, win::PM_NOREMOVE));
  FullScreenDisguiseType = 1;
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 0));
  EXPECT_TRUE(win::PeekMessage(&message, nullptr, win::WM_COMMAND, win::WM_COMMAND, win::PM_NOREMOVE));
}

TEST_F(WindowProcedure, AnImageCursorHidesTheSystemPointerAndMovesTheDeviceCursor) {
  cursor.imageSet = true;
  cursor.hardware = true;
  win::RECT rect;
  // The device cursor is placed in screen coordinates: the window's corner plus the offset in the
  // message, here 3 and 4.
  win::GetWindowRect(mainWindow, &rect);
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(3, 4));
  EXPECT_EQ(calls, (Calls{"ShowDeviceCursor on forced",
                          "MoveDeviceCursor " + std::to_string(rect.left + 3) + "," + std::to_string(rect.top + 4)}));
  calls.clear();
  // Over the frame the image cursor does not apply, so the device cursor is switched off.
  Send(win::WM_NCMOUSEMOVE);
  EXPECT_EQ(calls, Calls{"ShowDeviceCursor off"});
}

// ---- closing ------------------------------------------------------------------------------------

TEST_F(WindowProcedure, CloseAsksForConfirmationAndRestoresTheWindowFirst) {
  win::ShowWindow(mainWindow, win::SW_SHOWMINIMIZED);
  Command(command::kQuit);
  EXPECT_FALSE(win::IsIconic(mainWindow));
  ASSERT_FALSE(calls.empty());
  // Only the last entry is compared, because minimising and restoring log calls of their own
  // before the question is asked.
  EXPECT_EQ(calls.back(), "ConfirmQuit");
  EXPECT_EQ(closing, 0);
  EXPECT_TRUE(win::IsWindow(mainWindow));
}

TEST_F(WindowProcedure, ADisguiseThatAnswersQuitClosesAtOnce) {
  disguise.isActive = true;
  // With this answer the disguise settles the matter: the window is gone when Send returns, unlike
  // with the refusing answer 1 used earlier.
  disguise.quitAnswer = 6;
  Send(win::WM_CLOSE);
  EXPECT_FALSE(win::IsWindow(mainWindow));
  EXPECT_EQ(programClosing, 1);
  EXPECT_EQ(windowDestroyed, 1);
}

TEST_F(WindowProcedure, CloseNowSavesTheRectangleAndEndsThePump) {
  windowInitialised = 1;
  // SWP_NOSIZE makes the two zero sizes irrelevant; only the corner moves, and it is found again
  // in the saved rectangle below.
  win::SetWindowPos(mainWindow, win::InsertAfter::Top, 12, 34, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
  Send(kCloseNowMessage);
  EXPECT_FALSE(win::IsWindow(mainWindow));
  EXPECT_EQ(closing, 1);
  EXPECT_TRUE(WindowRectStored);
  EXPECT_EQ(WindowRect.left, 12);
  EXPECT_EQ(WindowRect.top, 34);
  win::MSG message;
  int result = 1;
  // GetMessage returns 0 for the quit message. The limit of 50 keeps other messages from running
  // the loop forever if no quit arrives.
  for (int i = 0; i < 50 && result > 0; ++i) result = win::GetMessage(&message, nullptr, 0, 0);
  EXPECT_EQ(result, 0);
}

TEST_F(WindowProcedure, WaitBeforeClosingSleepsOrWaitsWhileInFront) {
  // The clock is declared before the object that installs it, so it is destroyed later and the
  // installed pointer stays valid.
  platform::clock::ManualSource clock;
  platform::clock::ScopedSource use(&clock);
  // With lParam 0 the whole wait is a single sleep; with 1 it is split into steps that depend on
  // the window being in front.
  Send(kWaitBeforeCloseMessage, 250, 0);
  EXPECT_EQ(clock.sleep_count(), 1);
  win::SetForegroundWindow(mainWindow);
  Send(kWaitBeforeCloseMessage, 250, 1);  // ceil(250 / 80) = 4 steps
  EXPECT_EQ(clock.sleep_count(), 5);
  win::RegisterClassExA({0, win::DefWindowProc, "wait-test"});
  HWND other = win::CreateWindowExA(0, "wait-test", "other", 0, 0, 0, 8, 8, nullptr, nullptr);
  win::SetForegroundWindow(other);
  // Another window is in front now, so the wait ends without a sleep and the count stays at 1 + 4
  // = 5.
  Send(kWaitBeforeCloseMessage, 250, 1);
  EXPECT_EQ(clock.sleep_count(), 5);
  win::DestroyWindow(other);
}

// ---- message boxes, failure dialog, text input ------------------------------------------------

TEST_F(WindowProcedure, AMessageBoxRequestClosesTheProgramOnItsClosingAnswer) {
  int answer = win::IDNO;
  win::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, win::UINT) {
    EXPECT_EQ(text, "sure?");
    // The game must be paused while the box is open, and it is running again once the box has been
    // answered.
    EXPECT_EQ(paused, 1);
    return answer;
  });
  auto request = std::make_unique<MessageBoxRequest>();
  request->text = "sure?";
  request->type = win::MB_YESNO;
  request->closingAnswer = win::IDYES;
  // Posting takes over ownership of the request, so the pointer is empty afterwards and the second
  // round has to allocate a new one.
  ASSERT_TRUE(PostMessageBoxRequest(std::move(request)));
  Flush();
  EXPECT_TRUE(win::IsWindow(mainWindow));
  EXPECT_EQ(paused, 0);
  // Only the answer stored as closingAnswer closes the program: the No above left the window
  // alone, the Yes here destroys it.
  answer = win::IDYES;
  request = std::make_unique<MessageBoxRequest>();
  request->text = "sure?";
  request->closingAnswer = win::IDYES;
  ASSERT_TRUE(PostMessageBoxRequest(std::move(request)));
  Flush();
  EXPECT_FALSE(win::IsWindow(mainWindow));
}

TEST_F(WindowProcedure, TheDisplayFailureDialogsQuitButtonCloses) {
  Send(kDisplaySwitchFailedMsg, 0, 1);
  EXPECT_EQ(calls, Calls{"DisplaySwitchFailedDialog 1"});
  // Emptying the queue first makes sure that no close request is still waiting when the window is
  // checked.
  Flush();
  EXPECT_TRUE(win::IsWindow(mainWindow));
  shell.failedDialogAnswer = win::IDNO;
  Send(kDisplaySwitchFailedMsg, 0, 0);
  Flush();
  EXPECT_FALSE(win::IsWindow(mainWindow));
}

TEST_F(WindowProcedure, ATextInputRequestReplacedBeforeItsTurnIsNotShown) {
  auto first = RequestTextInput("first", "");
  auto second = RequestTextInput("second", "abc");
  // The replaced request is cancelled as soon as the second one is made, before any dialog has
  // been shown.
  EXPECT_EQ(first->state, INPUTTEXTINFO::kCancelled);
  // Letting go before the queue runs checks that the message still waiting does not depend on the
  // caller's reference.
  first.reset();  // the caller may let go of the old request
  Flush();
  EXPECT_EQ(calls, Calls{"TextInputDialog second state 1"});
  EXPECT_EQ(second->state, INPUTTEXTINFO::kDone);
  // No length was requested, so the limit is the largest signed 32-bit value.
  EXPECT_EQ(second->maxLength, 0x7FFFFFFF);
}

TEST_F(WindowProcedure, InputIsReacquiredOnceTheWindowIsActive) {
  win::SetTickSource(FakeTicks);
  windowActive = 0;
  // Starts a timer that keeps trying: while the window is inactive a tick does nothing, and the
  // first tick after activation acquires the input and ends the timer.
  Send(kReacquireInputMessage);
  fakeTicks += 10;
  Flush();
  EXPECT_TRUE(calls.empty());
  windowActive = 1;
  fakeTicks += 10;
  Flush();
  EXPECT_EQ(calls, (Calls{"SetAcquire 7 on", "SyncKeyState"}));
  fakeTicks += 100;
  Flush();
  EXPECT_EQ(calls.size(), 2u);  // the timer is gone
  // Removes the test's tick source, so later tests do not run on a counter that has stopped.
  win::SetTickSource(nullptr);
}

TEST_F(WindowProcedure, TheMenuLoopPausesAndClearsInput) {
  Send(win::WM_ENTERMENULOOP);
  EXPECT_EQ(paused, 1);
  Send(win::WM_EXITMENULOOP);
  EXPECT_EQ(paused, 0);
  // Compared after both messages, so the log covers the whole loop: input is released first, and
  // the key state is then cleared.
  EXPECT_EQ(calls, (Calls{"SetAcquire 7 off", "SyncKeyState clear"}));
}

TEST_F(WindowProcedure, DestroyingTheWindowMarksTheProgramClosing) {
  isWindowed = 0;
  Send(win::WM_MOUSEMOVE, 0, 0);  // builds the pop-up menu
  // The handle is copied because destroying the window resets popupMenu, and the copy is needed to
  // show that the menu itself was freed.
  win::HMENU popup = popupMenu;
  ASSERT_TRUE(win::IsMenu(popup));
  win::DestroyWindow(mainWindow);
  EXPECT_EQ(windowDestroyed, 1);
  EXPECT_EQ(programClosing, 1);
  EXPECT_FALSE(win::IsMenu(popup));
  EXPECT_EQ(popupMenu, nullptr);
}
