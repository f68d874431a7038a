/*
 * Drives the screen disguise through its toggle, its message filter and its questions, on a main
 * window made by the fixture. The user's answers, the tray icon and the frame's device are
 * replaced by fakes that record what reaches them. A test typically sets the mode for the current
 * display, calls ToggleDisguise to put the disguise on and again to take it off, then checks the
 * state shared with the game: sound ceilings, pause flag, title, menu, memo file and posted
 * messages. That state is global and outlives a test, so SetUp gives it known values and TearDown
 * ends the disguise before removing what it works with.
 */
#include "app/disguise/screen_disguise.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "app/window/main_window.h"
#include "app/disguise/screen_disguise_memo.h"
#include "app/disguise/screen_disguise_tray.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "app/window/window_services.h"
#include "app/startup/frame_wiring.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "platform/codepage/codepage.h"
#include "platform/win/dialog_input.h"
#include "platform/win/end_session.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

namespace win = platform::win;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

// ---- what the tests stand in for: the user's answers, the tray, the frame's device ----------------

struct Asked {
  int layout;
  std::string text;
  std::string caption;
};
// Holds one entry per question in the order asked, so its size shows whether a question came up
// once, twice or not at all. SetUp empties it; a test that loops over cases must empty it itself.
std::vector<Asked> asked;
// Doubles as the id of the button to click, so it has to name a button the question has: IDYES or
// IDNO.
int questionAnswer = win::IDYES;
// Runs inside the full-screen memo pad's own loop.
std::function<void(win::Dialog*)> memoPadUser;

// The modal loop answers the disguise's question and lets the memo pad's user act.
win::INT_PTR AnsweringLoop(win::Dialog* dialog) {
  // Layout 120 is the question. Any other modal dialog is taken for the full-screen memo pad.
  const win::DialogTemplate* layout = win::GetDialogLayout(dialog);
  if (layout->id == 120) {
    // The texts are read before the click, because the click may end the dialog.
    asked.push_back({120, win::GetDlgItemTextA(dialog, 1298), win::GetWindowTextA(dialog)});
    win::ClickButton(win::GetDlgItem(dialog, questionAnswer));
  } else {
    // Messages already waiting are delivered before the user acts. The act runs once, not in a
    // loop, so it has to end the pad by itself; it may raise a question, which then comes back
    // into this function with layout 120.
    win::DispatchDialogMessages();
    if (memoPadUser) memoPadUser(dialog);
  }
  // Starts at -1, which a Win32 dialog call returns on failure, in case the dialog has not ended
  // and no result is filled in.
  win::INT_PTR result = -1;
  win::IsDialogEnded(dialog, &result);
  return result;
}

// Remembers the last icon asked for. remove() clears only shown, so the owner, message and tip can
// still be read afterwards.
class FakeTray : public TrayIconHost {
 public:
  bool add(HWND owner, uint32_t message, const std::string& text) override {
    if (!works) return false;
    shown = true;
    this->owner = owner;
    callback = message;
    tip = text;
    return true;
  }
  void remove() override { shown = false; }
  // When false, add() refuses and records nothing, like a desktop without a usable tray.
  bool works = true;
  bool shown = false;
  HWND owner = nullptr;
  // The message number a click on the icon would send. No real icon exists, so the tests play a
  // click by passing this kind of message to filter_message themselves.
  uint32_t callback = 0;
  std::string tip;
};

// Reports success (0) for each step of a frame, so that a frame can get as far as present(). The
// count then tells whether the disguise had a cover drawn.
class PresentCountingDevice : public FrameDevice {
 public:
  bool exists() override { return true; }
  int32_t test_cooperative_level() override { return 0; }
  int32_t begin_scene() override { return 0; }
  int32_t end_scene() override { return 0; }
  void clear_to_black() override {}
  void set_overlay_states() override {}
  int32_t present() override {
    ++presents;
    return 0;
  }
  void reset() override {}
  int32_t set_dialog_box_mode(bool) override { return 0; }
  void lock() override {}
  void unlock() override {}
  int presents = 0;
};

// The command the faked popup menu returns as the user's pick. SetUp does not reset it, so a test
// that installs ChooseTrayItem sets it first.
UINT trayMenuChoice = 0;
UINT ChooseTrayItem(win::HMENU, UINT, int, int, HWND) { return trayMenuChoice; }

// The main window as far as the disguise is concerned: F1 toggles.
LRESULT GameWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the low word holds the command. The high word is 0 for a menu pick and 1 for an
  // accelerator key, so both reach the toggle.
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == command::kDisguise) {
    Services().disguise->toggle();
    return 0;
  }
  return win::DefWindowProc(window, message, wparam, lparam);
}

// Reads in binary so that the byte order mark and the CR LF pairs can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string MemoFileBytes() {
  std::ifstream file(platform::codepage::wide_to_utf8(GetResourcePathW(0, L"memo.txt")), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Writes each code unit low byte first, whatever the machine's own order: U+FEFF becomes FF FE and
// U+3042 becomes 42 30.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class ScreenDisguiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    test_support::UseTemporaryHome(home.path());
    ForgetRootFolders();
    win::RegisterClassExA({0, GameWindowProc, "disguise-test"});
    mainWindow = win::CreateWindowExA(0, "disguise-test", "ゲーム", win::WS_CAPTION | win::WS_VISIBLE, 0, 0, 320,
                                      240, nullptr, nullptr);
    ASSERT_NE(mainWindow, nullptr);
    gameMenu = win::CreateMenu();
    win::AppendMenuA(gameMenu, win::MF_STRING, command::kDisguise, "game");
    win::SetMenu(mainWindow, gameMenu);
    isWindowed = 1;
    // Both displays start with the black disguise, so a test changes only the setting it is about.
    WindowDisguiseType = kDisguiseBlack;
    FullScreenDisguiseType = kDisguiseBlack;
    paused = 0;
    windowActive = 1;
    dialogBoxDepth = 0;
    // Copied before InstallScreenDisguise changes the services, so that TearDown can put the
    // earlier ones back.
    previous = Services();
    InstallScreenDisguise();
    LinkFrameServices();
    SetTrayIconHost(&tray);
    win::SetModalDialogLoop(AnsweringLoop);
    asked.clear();
    questionAnswer = win::IDYES;
    memoPadUser = nullptr;
    // These two levels are neither silence nor the full levels 0 and 10000 that TearDown sets. A
    // restore that merely went to full volume would therefore be noticed.
    SetSoundMasterCeiling(-300);
    GetMusicPlayer().setCeilingLevel(8000);
  }

  void TearDown() override {
    win::ResetEndSession();
    // The disguise ends while the window, the tray host and the services are still in place, since
    // ending it can touch them.
    TakeCurrentDisguise().reset();
    win::SetModalDialogLoop(nullptr);
    win::SetMessageBoxHandler(nullptr);
    win::SetPopupMenuPresenter(nullptr);
    // The tray and the frame device are members of the fixture, so the global pointers to them
    // must be cleared before the fixture is destroyed.
    SetTrayIconHost(nullptr);
    SetFrameDevice(nullptr);
    frame_service::SetShellLinks({});  // installed by LinkFrameServices in SetUp
    if (win::IsWindow(mainWindow)) win::DestroyWindow(mainWindow);
    mainWindow = nullptr;
    // Drops messages no test has read, such as a close request, before the next test makes its
    // window.
    win::ResetMessageQueue();
    SetWindowServices(previous);
    SetSoundMasterCeiling(0);
    GetMusicPlayer().setCeilingLevel(10000);
    isWindowed = 0;
    paused = 0;
    dialogBoxDepth = 0;
    ForgetRootFolders();
  }

  // Looks for this one message number and takes it off the queue. A second call is true only if
  // the message was posted again, which keeps looped cases from seeing each other's posts.
  bool Posted(uint32_t message) {
    win::MSG msg;
    return win::PeekMessage(&msg, mainWindow, message, message, win::PM_REMOVE);
  }

  test_support::SavedEnvironment savedEnvironment;
  test_support::TempFolder home;
  WindowServices previous{};
  FakeTray tray;
  PresentCountingDevice frameDevice;  // outlives the disguise that TearDown ends
  win::HMENU gameMenu = nullptr;
};

// ---- which disguise a setting makes -------------------------------------------------------------

enum class Made { None, Black, NotepadWindow, Hide };

// None stands both for no disguise and for a type not listed here, so active() is checked beside
// it where the difference matters.
Made Kind(TDISGUISE* disguise) {
  if (disguise == nullptr) return Made::None;
  if (dynamic_cast<TDISGUISE_HIDE*>(disguise)) return Made::Hide;
  if (dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(disguise)) return Made::NotepadWindow;
  if (dynamic_cast<TDISGUISE_BLACK*>(disguise)) return Made::Black;
  return Made::None;
}

TEST_F(ScreenDisguiseTest, EachSettingValueMakesItsDisguiseAndUnknownValuesMakeBlack) {
  struct Case {
    bool windowed;
    int mode;
    // What ToggleDisguise returns: false for mode 0, where there is nothing to make.
    bool toggled;
    Made made;
  };
  // Modes 4, -1 and 99 are the unknown values. Full screen with mode 2 cannot be checked in this
  // way: that memo pad runs and ends inside ToggleDisguise, so no current disguise is left to look
  // at.
  const Case cases[] = {
      {true, 0, false, Made::None},         {true, 1, true, Made::Black},  {true, 2, true, Made::NotepadWindow},
      {true, 3, true, Made::Hide},          {true, 4, true, Made::Black},  {true, -1, true, Made::Black},
      {false, 0, false, Made::None},        {false, 1, true, Made::Black}, {false, 3, true, Made::Hide},
      {false, 99, true, Made::Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "windowed " << c.windowed << " mode " << c.mode);
    isWindowed = c.windowed ? 1 : 0;
    // The other display's setting must not be the one read.
    WindowDisguiseType = c.windowed ? c.mode : 0;
    FullScreenDisguiseType = c.windowed ? 0 : c.mode;
    EXPECT_EQ(ToggleDisguise(), c.toggled);
    EXPECT_EQ(Kind(CurrentDisguise()), c.made);
    EXPECT_EQ(Services().disguise->active(), c.made != Made::None);
    // The pointer to a disguise being made must be empty again once the toggle returns, also when
    // none was made.
    EXPECT_EQ(DisguiseUnderConstruction(), nullptr);
    // Ends the disguise without a question. If it stayed, the next case's toggle would try to
    // restore it instead of making a new one.
    TakeCurrentDisguise().reset();
  }
}

TEST_F(ScreenDisguiseTest, TrayThatCannotBeShownFallsBackToBlack) {
  tray.works = false;
  WindowDisguiseType = kDisguiseTray;
  // The toggle still reports success, because the black disguise took the place of the refused
  // tray.
  EXPECT_TRUE(ToggleDisguise());
  EXPECT_EQ(Kind(CurrentDisguise()), Made::Black);
  // The window the failed tray disguise hid is back.
  EXPECT_TRUE(win::IsWindowVisible(mainWindow));
}

// ---- sound, pause and their return ----------------------------------------------------------------

TEST_F(ScreenDisguiseTest, SoundIsSilencedAndGamePausedWhileActiveAndBothComeBackOnRestore) {
  PresentCountingDevice& device = frameDevice;
  SetFrameDevice(&device);
  ASSERT_TRUE(ToggleDisguise());
  // DirectSound counts in hundredths of a decibel, with -10000 as silence. The music player's
  // scale is different: 0 is silent and 10000 is full.
  EXPECT_EQ(GetSoundMasterCeiling(), -10000);
  EXPECT_EQ(GetMusicPlayer().ceilingLevel(), 0);
  // The pause is checked only once a frame has run under the disguise.
  RunFrame(false);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(device.presents, 1);  // the black cover is presented
  // A dialog closing meanwhile does not lift the disguise's pause.
  EnableDialogBox(true);
  EnableDialogBox(false);
  EXPECT_EQ(paused, 1);

  ASSERT_TRUE(ToggleDisguise());
  EXPECT_FALSE(Services().disguise->active());
  EXPECT_EQ(GetSoundMasterCeiling(), -300);
  EXPECT_EQ(GetMusicPlayer().ceilingLevel(), 8000);
  // The pause is lifted by the toggle itself, before any frame runs; the frame after it must not
  // set the pause again.
  EXPECT_EQ(paused, 0);
  RunFrame(false);
  EXPECT_EQ(paused, 0);
}

TEST_F(ScreenDisguiseTest, RestoreAsksAndNoKeepsEverythingDisguised) {
  ASSERT_TRUE(ToggleDisguise());
  RunFrame(false);
  questionAnswer = win::IDNO;
  // False means that nothing changed: the user answered No, so the sound ceiling and the pause
  // below stay as the disguise set them.
  EXPECT_FALSE(ToggleDisguise());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "戻しますか？");
  EXPECT_EQ(asked[0].caption, "");  // the black screen's empty caption
  EXPECT_TRUE(Services().disguise->active());
  EXPECT_EQ(GetSoundMasterCeiling(), -10000);
  EXPECT_EQ(paused, 1);

  questionAnswer = win::IDYES;
  EXPECT_TRUE(ToggleDisguise());
  EXPECT_FALSE(Services().disguise->active());
}

TEST_F(ScreenDisguiseTest, QuestionFallsBackToMessageBoxWithoutDialogs) {
  // Without a modal loop the question's dialog cannot run, which sends the question to the message
  // box handler.
  win::SetModalDialogLoop(nullptr);
  std::vector<std::string> texts;
  win::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT type) {
    texts.push_back(text);
    // The second button, No, is the default, so a stray Enter refuses.
    EXPECT_EQ(type, win::MB_YESNO | win::MB_DEFBUTTON2);
    return win::IDNO;
  });
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_EQ(Services().disguise->ask_quit(), 1);  // No refuses the close
  ASSERT_EQ(texts.size(), 1u);
  // Since C++20 a u8 literal is made of char8_t, which does not compare with std::string; the cast
  // reads the same UTF-8 bytes as char.
  EXPECT_EQ(texts[0], reinterpret_cast<const char*>(u8"終了しますか？"));
}

TEST_F(ScreenDisguiseTest, TitleIsReplacedByTheCaptionAndComesBack) {
  ASSERT_TRUE(ToggleDisguise());
  // An empty caption still replaces the title. That differs from a disguise with no caption at
  // all, checked at the end of this test.
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "");
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "ゲーム");

  WindowDisguiseType = kDisguiseTray;  // no caption: the title stays
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "ゲーム");
}

TEST_F(ScreenDisguiseTest, BlackCoverIsPresentedButTheWindowMemoPadDrawsNothing) {
  PresentCountingDevice& device = frameDevice;
  SetFrameDevice(&device);
  WindowDisguiseType = kDisguiseNotepad;
  ASSERT_TRUE(ToggleDisguise());
  RunFrame(false);
  // The same frame under the black disguise presents once; here there is no cover to draw, so
  // nothing is presented.
  EXPECT_EQ(device.presents, 0);
  EXPECT_FALSE(frame_service::DisguiseCover());
}

// ---- tray --------------------------------------------------------------------------------------------

TEST_F(ScreenDisguiseTest, TrayHidesTheWindowAndAClickRestoresAfterTheQuestion) {
  WindowDisguiseType = kDisguiseTray;
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_FALSE(win::IsWindowVisible(mainWindow));
  EXPECT_TRUE(tray.shown);
  EXPECT_EQ(tray.callback, kTrayCallbackMessage);
  EXPECT_EQ(tray.tip, GetFileDescription());
  // Even a request to show the window minimized is turned into hiding it, which keeps it off the
  // taskbar.
  EXPECT_EQ(Services().disguise->hidden_show_command(win::SW_SHOWMINIMIZED), win::SW_HIDE);
  // Other messages pass on.
  EXPECT_TRUE(Services().disguise->filter_message(mainWindow, win::WM_COMMAND, 1, 0));

  // A tray callback carries the icon's id in wparam and the mouse message in lparam. False means
  // the disguise used the message up.
  EXPECT_FALSE(Services().disguise->filter_message(mainWindow, kTrayCallbackMessage, 1, win::WM_LBUTTONUP));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_FALSE(Services().disguise->active());
  EXPECT_TRUE(win::IsWindowVisible(mainWindow));
  EXPECT_FALSE(tray.shown);
}

TEST_F(ScreenDisguiseTest, TrayMadeInFullScreenRestoresWithoutAQuestion) {
  isWindowed = 0;
  FullScreenDisguiseType = kDisguiseTray;
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_FALSE(Services().disguise->filter_message(mainWindow, kTrayCallbackMessage, 1, win::WM_LBUTTONUP));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(Services().disguise->active());
}

TEST_F(ScreenDisguiseTest, TrayQuitWhileHiddenAsksOnceAndClosesWithoutShowingTheWindow) {
  WindowDisguiseType = kDisguiseTray;
  win::SetPopupMenuPresenter(ChooseTrayItem);
  trayMenuChoice = command::kTrayQuit;
  ASSERT_TRUE(ToggleDisguise());

  questionAnswer = win::IDNO;
  // The click is used up whichever answer is given. After No the icon stays and no close is
  // posted.
  EXPECT_FALSE(Services().disguise->filter_message(mainWindow, kTrayCallbackMessage, 1, win::WM_RBUTTONUP));
  EXPECT_FALSE(Posted(kCloseNowMessage));
  EXPECT_TRUE(tray.shown);

  questionAnswer = win::IDYES;
  EXPECT_FALSE(Services().disguise->filter_message(mainWindow, kTrayCallbackMessage, 1, win::WM_RBUTTONUP));
  // Two right clicks, two questions: each pick of Quit asks once.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, "終了しますか？");
  EXPECT_TRUE(Posted(kCloseNowMessage));
  EXPECT_FALSE(tray.shown);
  // Ending the disguise by hand shows that an accepted quit no longer brings the window back.
  TakeCurrentDisguise().reset();
  EXPECT_FALSE(win::IsWindowVisible(mainWindow));  // closing, not shown again
}

TEST_F(ScreenDisguiseTest, WindowStandingInForTheTrayIconIsMadeAndRemoved) {
  // Having no tray host is a different case from a host that refuses: here the disguise still
  // hides the window, where a refusal gives black.
  SetTrayIconHost(nullptr);
  WindowDisguiseType = kDisguiseTray;
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_EQ(Kind(CurrentDisguise()), Made::Hide);
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_FALSE(Services().disguise->active());
  EXPECT_TRUE(win::IsWindowVisible(mainWindow));
}

// ---- memo pad ----------------------------------------------------------------------------------------

TEST_F(ScreenDisguiseTest, MemoFileIsDecodedByItsByteOrderMarkWithCrLfLineEnds) {
  struct Case {
    const char* name;
    // The file as it lies on disk. In the first case it is FF FE 61 00 0A 00 62 00, and the lone
    // 0A is shown as CR LF. In the second, 82 A0 is one character of code page 932, U+3042. In the
    // odd-length case the final 78 has no partner byte and is dropped.
    std::string bytes;
    std::wstring shown;
  };
  // The UTF-8 literal is split after its mark because a hex escape would swallow the following a,
  // b and c as digits. The big-endian text passes its length, 4, because its first byte is zero
  // and would otherwise end the string.
  const Case cases[] = {
      {"mark and lone LF", Utf16Le(u"\uFEFFa\nb"), L"a\r\nb"},
      {"no mark: the ANSI code page, lone CR", "a\r\x82\xA0", L"a\r\n\u3042"},
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", L"abc"},
      {"UTF-16 big-endian mark", "\xFE\xFF" + std::string("\0a\0b", 4), L"ab"},
      {"odd last byte dropped", Utf16Le(u"\uFEFFab") + "x", L"ab"},
      {"empty file", "", L""},
  };
  WindowDisguiseType = kDisguiseNotepad;
  const std::string path = platform::codepage::wide_to_utf8(GetResourcePathW(0, L"memo.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary home may not have the memo's folder yet, and opening a stream does not create
    // folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary closed at the end of this statement, so the bytes are written out
    // before the memo pad reads them. Opening it also discards the previous case's contents.
    std::ofstream(path, std::ios::binary) << c.bytes;
    ASSERT_TRUE(ToggleDisguise());
    auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(win::GetWindowTextW(win::GetDlgItem(notepad->dialog(), kMemoEditId)), c.shown);
    TakeCurrentDisguise().reset();
  }
}


TEST_F(ScreenDisguiseTest, WindowMemoPadSwapsTheMenuAndSavesTheMemoAsUtf16WithCrLf) {
  WindowDisguiseType = kDisguiseNotepad;
  ASSERT_TRUE(ToggleDisguise());
  auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
  ASSERT_NE(notepad, nullptr);
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "無題 - メモ帳");
  std::string first;
  win::GetMenuStringA(win::GetMenu(mainWindow), 0, win::MF_BYPOSITION, &first);
  EXPECT_EQ(first, "ファイル(&F)");

  // One LF and one lone CR go in; both must reach the file as CR LF.
  ASSERT_TRUE(win::EditText(win::GetDlgItem(notepad->dialog(), kMemoEditId), L"買い物\nmilk\rend"));
  ASSERT_TRUE(ToggleDisguise());
  // Compares the handle itself: the game's own menu is put back, not a copy of it.
  EXPECT_EQ(win::GetMenu(mainWindow), gameMenu);
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "ゲーム");
  EXPECT_EQ(MemoFileBytes(), Utf16Le(u"\uFEFF買い物\r\nmilk\r\nend"));

  // The next memo pad shows it again.
  ASSERT_TRUE(ToggleDisguise());
  notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
  ASSERT_NE(notepad, nullptr);
  // The byte order mark at the start of the file is not shown as text.
  EXPECT_EQ(win::GetWindowTextW(win::GetDlgItem(notepad->dialog(), kMemoEditId)), L"買い物\r\nmilk\r\nend");
}

TEST_F(ScreenDisguiseTest, WindowMemoPadEscapeAndCloseBoxAskAndQuitOnYesOnly) {
  WindowDisguiseType = kDisguiseNotepad;
  struct Case {
    const char* what;
    std::function<void(win::Dialog*)> act;
    int answer;
    bool quits;
  };
  const Case cases[] = {
      {"Escape, Yes", [](win::Dialog* memo) { win::PressDialogKey(memo, win::VK_ESCAPE); }, win::IDYES, true},
      {"Escape, No", [](win::Dialog* memo) { win::PressDialogKey(memo, win::VK_ESCAPE); }, win::IDNO, false},
      {"close box, Yes", [](win::Dialog* memo) { win::CloseDialogBox(memo); }, win::IDYES, true},
      {"close box, No", [](win::Dialog* memo) { win::CloseDialogBox(memo); }, win::IDNO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    questionAnswer = c.answer;
    ASSERT_TRUE(ToggleDisguise());
    auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
    ASSERT_NE(notepad, nullptr);
    c.act(notepad->dialog());
    // Delivers whatever the act has left in the queue, so that the question has been answered
    // before the checks.
    win::DispatchDialogMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "終了しますか？");
    EXPECT_EQ(asked[0].caption, "メモ帳");
    EXPECT_EQ(Posted(kCloseNowMessage), c.quits);
    // The disguise stays on even after Yes: the window's memo pad only posts the request to close,
    // and the game stays covered until then.
    EXPECT_TRUE(Services().disguise->active());
    TakeCurrentDisguise().reset();
  }
}

// Xlib ends the program with exit() when the display goes: no disguise window is taken down by
// a static destructor then, after the painters it would use are gone.
TEST_F(ScreenDisguiseTest, ExitWithAMemoPadOpenTakesNothingDownFromAStaticDestructor) {
  WindowDisguiseType = kDisguiseNotepad;
  // The child runs the program again for this test alone: its exit() then runs only its own
  // static destructors, which remove only its own temporary folders.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only code 3 passes. Codes 10 and 11 mark a child that could not set up its memo pad, and _Exit
  // leaves without running static destructors. std::exit does run them, so a crash in one would
  // end the child by a signal instead of code 3.
  EXPECT_EXIT(
      {
        if (!ToggleDisguise()) std::_Exit(10);
        auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
        if (!notepad || !win::EditText(win::GetDlgItem(notepad->dialog(), kMemoEditId), L"at exit")) std::_Exit(11);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  // The style is a setting of the whole test program, so later death tests get the earlier one
  // back.
  GTEST_FLAG_SET(death_test_style, style);
}

// The end of the session ends the memo pad's question as the dialog loop ends any dialog then; it
// is not asked again in the system's box, which no signal could end, and the game quits.
TEST_F(ScreenDisguiseTest, EndOfSessionDuringTheMemoPadsQuitQuestionQuitsWithoutAnotherBox) {
  WindowDisguiseType = kDisguiseNotepad;
  win::SetModalDialogLoop([](win::Dialog* dialog) -> win::INT_PTR {
    if (win::GetDialogLayout(dialog)->id != 120) return AnsweringLoop(dialog);
    // The session's end is requested before the dialog ends, so that the code receiving IDCANCEL
    // can tell it from a user's refusal.
    win::RequestEndSession();
    win::EndDialog(dialog, win::IDCANCEL);
    return win::IDCANCEL;
  });
  // Counts the boxes put up in place of the dialog. They would answer No, so a second question
  // would show both here and as a missing close message.
  int boxes = 0;
  win::SetMessageBoxHandler([&](HWND, const std::string&, const std::string&, UINT) {
    ++boxes;
    return win::IDNO;
  });
  ASSERT_TRUE(ToggleDisguise());
  auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
  ASSERT_NE(notepad, nullptr);
  win::PressDialogKey(notepad->dialog(), win::VK_ESCAPE);
  win::DispatchDialogMessages();
  EXPECT_EQ(boxes, 0);
  EXPECT_TRUE(Posted(kCloseNowMessage));
  // Any other box asked once the session has ended is answered as Escape answers it.
  win::SetMessageBoxHandler(nullptr);
  // With the handler removed, the answer comes from the ended session and not from the lambda
  // above: No for a yes/no box, Cancel for OK/Cancel.
  EXPECT_EQ(win::MessageBoxA(mainWindow, "?", "?", win::MB_YESNO), win::IDNO);
  EXPECT_EQ(win::MessageBoxA(mainWindow, "?", "?", win::MB_OKCANCEL), win::IDCANCEL);
  win::ResetEndSession();
}

TEST_F(ScreenDisguiseTest, MemoThatCannotBeWrittenIsKeptForTheNextMemoPad) {
  // A folder where the memo belongs makes every write fail.
  std::filesystem::create_directories(platform::codepage::wide_to_utf8(GetResourcePathW(0, L"memo.txt")));
  WindowDisguiseType = kDisguiseNotepad;
  ASSERT_TRUE(ToggleDisguise());
  auto* notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
  ASSERT_TRUE(win::EditText(win::GetDlgItem(notepad->dialog(), kMemoEditId), L"draft"));
  ASSERT_TRUE(ToggleDisguise());
  // The restore succeeds although the write failed, and the text kept in memory starts with the
  // same mark the file would have.
  EXPECT_EQ(KeptMemoText(), L"\uFEFFdraft");

  ASSERT_TRUE(ToggleDisguise());
  notepad = dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(CurrentDisguise());
  EXPECT_EQ(win::GetWindowTextW(win::GetDlgItem(notepad->dialog(), kMemoEditId)), L"draft");

  // Once the memo can be written again, the next close writes it and keeps nothing in memory
  // (which the process's later memo pads would show instead of the file).
  std::filesystem::remove_all(platform::codepage::wide_to_utf8(GetResourcePathW(0, L"memo.txt")));
  // The fourth toggle of this test, so it closes the second memo pad.
  ASSERT_TRUE(ToggleDisguise());
  EXPECT_EQ(KeptMemoText(), L"");
}

TEST_F(ScreenDisguiseTest, FullScreenMemoPadRunsUntilRestoredThenEndsItsDisguise) {
  isWindowed = 0;
  FullScreenDisguiseType = kDisguiseNotepad;
  // Both flags are filled in while the pad is open, because ToggleDisguise returns only after it
  // has closed.
  bool silencedInside = false;
  bool activationDropped = false;
  memoPadUser = [&](win::Dialog* dialog) {
    silencedInside = GetSoundMasterCeiling() == -10000 && Services().disguise->active();
    // The activation message is withheld from the game's window while the pad is up.
    activationDropped = !Services().disguise->filter_message(mainWindow, win::WM_ACTIVATEAPP, 1, 0);
    win::EditText(win::GetDlgItem(dialog, kMemoEditId), L"secret");
    // Restoring from inside the pad asks the question first, which AnsweringLoop answers with Yes,
    // and then ends the pad.
    win::SendMessage(dialog, win::WM_COMMAND, command::kDisguiseRestore, 0);
  };
  EXPECT_TRUE(ToggleDisguise());
  EXPECT_TRUE(silencedInside);
  EXPECT_TRUE(activationDropped);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "メモ帳");
  EXPECT_FALSE(Services().disguise->active());
  EXPECT_EQ(GetSoundMasterCeiling(), -300);
  EXPECT_EQ(MemoFileBytes(), Utf16Le(u"\uFEFFsecret"));
  // Leaving the pad by restoring must not also close the game.
  EXPECT_FALSE(Posted(kCloseNowMessage));
}

TEST_F(ScreenDisguiseTest, FullScreenMemoPadCloseAsksAndQuitsTheGame) {
  isWindowed = 0;
  FullScreenDisguiseType = kDisguiseNotepad;
  memoPadUser = [](win::Dialog* dialog) { win::PressDialogKey(dialog, win::VK_ESCAPE); };
  EXPECT_TRUE(ToggleDisguise());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "終了しますか？");
  EXPECT_TRUE(Posted(kCloseNowMessage));
  // Unlike the window's memo pad, this one has ended its disguise by the time the toggle returns,
  // even when the user quits.
  EXPECT_FALSE(Services().disguise->active());
}

TEST_F(ScreenDisguiseTest, FullScreenMemoPadThatCannotBeShownEndsAtOnce) {
  win::SetModalDialogLoop(nullptr);
  isWindowed = 0;
  FullScreenDisguiseType = kDisguiseNotepad;
  // The toggle reports success although the pad never ran. The checks below make sure that the
  // sound and the title are not left disguised.
  EXPECT_TRUE(ToggleDisguise());
  EXPECT_FALSE(Services().disguise->active());
  EXPECT_EQ(GetSoundMasterCeiling(), -300);
  EXPECT_EQ(win::GetWindowTextA(mainWindow), "ゲーム");
}

}  // namespace
