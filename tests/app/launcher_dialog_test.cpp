// The launcher: the start button that waits for the archives, the tabs and their pages, the
// question when no display mode exists, the manual link and the key-customisation program.
#include "app/dialogs/launcher_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "platform/imgui/dialog_renderer.h"
#include "platform/shell/shell_open.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace platform::win;
using platform::sync::Event;

// The button's id is also the result with which the launcher ends when the game is to start.
constexpr int kStart = 1;
constexpr int kTab = 1270;
constexpr int kManualLink = 41028;
constexpr int kKeyCustom = 1271;

// Texts that reach the message box and the shell arrive as UTF-8; the test's own narrow
// literals are code page 932.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::shared_ptr<Event>> archive_events;
// Returns the list by reference, so a test can fill it before Open and set an event while the
// launcher waits.
const std::vector<std::shared_ptr<Event>>& TestArchiveEvents() { return archive_events; }

// The clock that SetTickSource installs. Timers fall due only when a test moves this value on, not
// as real time passes.
uint32_t now = 0;
uint32_t Clock() { return now; }

// A stand-in for the start-up settings page, recording what the launcher does with it.
struct PageLog {
  std::vector<LPARAM> created;  // creation parameters
  int destroyed = 0;
  std::vector<WPARAM> dpi_changes;
  Dialog* refreshed_with = nullptr;
  // An input, not a record: this is what the launcher is told when it asks whether the mode list
  // is empty.
  bool modes_empty = false;
} page_log;

INT_PTR FakeSettingsPage(Dialog*, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) page_log.created.push_back(lparam);
  if (message == WM_DESTROY) ++page_log.destroyed;
  // The message in which the launcher passes a new DPI value on to its page, with the value in
  // wparam.
  if (message == WM_USER + 25) page_log.dpi_changes.push_back(wparam);
  return message == WM_INITDIALOG ? 1 : 0;
}

const DialogItemTemplate kFakePageItems[] = {
    {.id = 1272, .kind = ControlKind::CheckBox, .text = "フルスクリーンで表示(&F)", .x = 4, .y = 4, .cx = 120, .cy = 10},
};
const DialogTemplate kFakePageLayout{.id = 129, .font_points = 9, .x = 1, .y = 12, .cx = 366, .cy = 178,
                                     .style = WS_CHILD | WS_VISIBLE, .items = kFakePageItems};

// The launcher builds the settings tab from this layout and procedure and uses the two callbacks
// for the display modes. The lambdas capture nothing and work on the global page_log.
const LauncherSettingsPage kFakePage{
    .layout = &kFakePageLayout,
    .procedure = &FakeSettingsPage,
    .refresh_display_page = [](Dialog* window) { page_log.refreshed_with = window; },
    .mode_list_empty = [] { return page_log.modes_empty; },
};

// A message box together with the launcher's state at the moment it was shown, which could not be
// told from the state after the answer.
struct Box {
  std::string text;
  std::string caption;
  UINT type;
  int tab_at_question;
  bool settings_page_at_question;
};

class LauncherDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument keeps a video driver that is already set in the environment; otherwise the
    // tests need no screen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetProgramFolder(program.path().wstring());
    now = 5000;
    SetTickSource(&Clock);
    archive_events.clear();
    SetLauncherArchiveEvents(&TestArchiveEvents);
    // The log is global, so each test has to start with an empty one.
    page_log = PageLog{};
    SetLauncherSettingsPage(kFakePage);
    platform::shell::SetOpenHandler([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    // Answers in place of a user. A settings page counts as present while more pages have been
    // created than destroyed: one created and none destroyed gives true.
    SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT type) {
      boxes.push_back({text, caption, type, static_cast<int>(SendDlgItemMessageA(launcher, kTab, TCM_GETCURSEL, 0, 0)),
                       page_log.created.size() > 0 && page_log.destroyed < static_cast<int>(page_log.created.size())});
      return answer;
    });
  }

  void TearDown() override {
    // Closed before anything is uninstalled, because destroying the launcher still sends
    // WM_DESTROY to the page's procedure.
    if (IsWindow(launcher)) DestroyWindow(launcher);
    SetMessageBoxHandler(nullptr);
    platform::shell::SetOpenHandler(nullptr);
    SetLauncherSettingsPage({});
    SetLauncherArchiveEvents(nullptr);
    SetTickSource(nullptr);
    SetProgramFolder(L"");
    // Delivers what closing the launcher left in the queue, so that it does not turn up in the
    // next test.
    DispatchDialogMessages();
  }

  void Open() {
    launcher = CreateDialogParamA(kLauncherDialogLayout, nullptr, &LauncherDialogProc, 0);
    ASSERT_NE(launcher, nullptr);
  }

  // The default step is one period of the launcher's archive timer: after 99 ms nothing happens,
  // after 100 ms it fires.
  void Tick(uint32_t ms = 100) {
    now += ms;
    DispatchDialogMessages();
  }

  INT_PTR Result() {
    // A mark that no way out of the launcher returns. If it comes back, the launcher is still
    // open.
    INT_PTR result = -100;
    IsDialogEnded(launcher, &result);
    return result;
  }

  DialogControl* Item(int id) { return GetDlgItem(launcher, id); }

  test_support::TempFolder program;
  Dialog* launcher = nullptr;
  std::vector<std::string> opened;
  std::vector<Box> boxes;
  int answer = IDNO;
};

TEST_F(LauncherDialogTest, StartWaitsUntilEveryArchiveIsIndexed) {
  // The first event is unset and the second is already set, so the first alone holds the button
  // back.
  archive_events = {std::make_shared<Event>(true, false), std::make_shared<Event>(true, true)};
  Open();
  EXPECT_EQ(GetDlgItemTextA(launcher, kStart), "データを読み込んでいます...");
  EXPECT_FALSE(IsWindowEnabled(Item(kStart)));
  Tick();
  Tick();
  EXPECT_FALSE(IsWindowEnabled(Item(kStart)));
  EXPECT_FALSE(PressDialogKey(launcher, 0x0D));  // Enter does nothing while loading
  archive_events[0]->set();
  Tick();
  EXPECT_EQ(GetDlgItemTextA(launcher, kStart), "ゲームを開始します");
  EXPECT_TRUE(IsWindowEnabled(Item(kStart)));
  // The timer is gone once the button is ready.
  now += 1000;
  // Ten periods have gone by, so a timer that was still running would have delivered something.
  EXPECT_EQ(DispatchDialogMessages(), 0);
}

TEST_F(LauncherDialogTest, WithNoArchivesTheFirstTickMakesStartReady) {
  Open();
  EXPECT_FALSE(IsWindowEnabled(Item(kStart)));
  // Even with nothing to wait for, the button is enabled by the timer and not during creation.
  Tick(99);
  EXPECT_FALSE(IsWindowEnabled(Item(kStart)));
  Tick(1);
  EXPECT_TRUE(IsWindowEnabled(Item(kStart)));
  EXPECT_EQ(GetDlgItemTextA(launcher, kStart), "ゲームを開始します");
}

TEST_F(LauncherDialogTest, InitShowsTheInformationTabAndRefreshesTheDisplayModes) {
  Open();
  DialogControl* tab = Item(kTab);
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(page_log.refreshed_with, launcher);
  // The settings page is not built until its tab is chosen; the refresh above is given the
  // launcher itself.
  EXPECT_TRUE(page_log.created.empty());
  EXPECT_FALSE(IsWindowVisible(Item(kKeyCustom)));
  EXPECT_FALSE(IsWindowEnabled(Item(kKeyCustom)));
}

TEST_F(LauncherDialogTest, EveryWayOutButStartReturnsCancel) {
  struct Case {
    const char* name;
    void (*act)(Dialog*);
    INT_PTR result;
  };
  const Case cases[] = {
      {"close box", [](Dialog* d) { CloseDialogBox(d); }, IDCANCEL},
      {"escape", [](Dialog* d) { PressDialogKey(d, 0x1B); }, IDCANCEL},
      {"start", [](Dialog* d) { ClickButton(GetDlgItem(d, kStart)); }, 1},
      {"enter", [](Dialog* d) { PressDialogKey(d, 0x0D); }, 1},
  };
  for (const Case& c : cases) {
    Open();
    // One tick makes Start ready. Without it the "start" and "enter" rows would meet a disabled
    // button.
    Tick();
    c.act(launcher);
    EXPECT_EQ(Result(), c.result) << c.name;
    // Open makes a new launcher for the next row, so this one is closed here; TearDown sees only
    // the last.
    DestroyWindow(launcher);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherDialogTest, StartWithoutADisplayModeShowsTheSettingsTabBeforeAsking) {
  page_log.modes_empty = true;
  Open();
  Tick();
  ClickButton(Item(kStart));
  ASSERT_EQ(boxes.size(), 1u);
  // The recorded tab proves the order: the launcher had already switched to the settings when the
  // question appeared.
  EXPECT_EQ(boxes[0].tab_at_question, 1);
  EXPECT_TRUE(boxes[0].settings_page_at_question);
  // The second button, "No", is the default, so a hasty Enter does not start the game.
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].text,
            Utf8(u8"対応している解像度がありません。\r\nこのままでは動作しないと思われます。\r\n\r\n"
                 u8"　「フルスクリーンで表示」\r\n　「D3D9On12を優先する」\r\n\r\n等を変更してみてください。\r\n\r\n\r\n"
                 u8"このままゲームを起動しますか？"));
  // "No" keeps the launcher open on the settings tab.
  EXPECT_EQ(Result(), -100);
  EXPECT_EQ(SendMessage(Item(kTab), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(page_log.created, (std::vector<LPARAM>{0}));

  // Asked again from the settings tab, the page stays; "yes" starts.
  answer = IDYES;
  ClickButton(Item(kStart));
  // Still one page: the settings tab was already selected, so it was not built again.
  EXPECT_EQ(page_log.created.size(), 1u);
  EXPECT_EQ(Result(), 1);
}

TEST_F(LauncherDialogTest, SwitchingTabsBuildsEachPageAfresh) {
  Open();
  ASSERT_TRUE(ChooseTab(Item(kTab), 1));
  ASSERT_TRUE(ChooseTab(Item(kTab), 0));
  ASSERT_TRUE(ChooseTab(Item(kTab), 1));
  // Going from tab 1 to 0 destroys the first settings page, and returning to 1 builds a second,
  // which is still open at this point.
  EXPECT_EQ(page_log.created.size(), 2u);
  EXPECT_EQ(page_log.destroyed, 1);
  // Closing the launcher takes the page with it.
  DestroyWindow(launcher);
  EXPECT_EQ(page_log.destroyed, 2);
}

TEST_F(LauncherDialogTest, TheInformationPageIsTheBareHostWithoutABrowser) {
  Open();
  ChooseTab(Item(kTab), 1);
  ChooseTab(Item(kTab), 0);
  // The count shows that exactly one page is left, and it keeps the test from passing when the
  // loop finds no child at all.
  int info_pages = 0;
  for (Dialog* dialog : GetChildDialogs(launcher)) {
    EXPECT_EQ(GetDialogLayout(dialog)->id, 128);
    EXPECT_NE(GetDlgItem(dialog, 1297), nullptr);
    ++info_pages;
  }
  EXPECT_EQ(info_pages, 1);
}

TEST_F(LauncherDialogTest, DpiChangesArePassedToThePage) {
  Open();
  ChooseTab(Item(kTab), 1);
  SendMessage(launcher, WM_DPICHANGED, 144, 0);
  EXPECT_TRUE(page_log.dpi_changes.empty());  // posted, not sent
  DispatchDialogMessages();
  EXPECT_EQ(page_log.dpi_changes, (std::vector<WPARAM>{144}));
}

TEST_F(LauncherDialogTest, TheManualLinkOpensTheManual) {
  Open();
  ASSERT_TRUE(ClickLink(Item(kManualLink), 0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (program.path() / "doc" / "manual.pdf").string());
}

TEST_F(LauncherDialogTest, AKeyProgramThatCannotStartIsReported) {
  Open();
  // The button is hidden and disabled, so its command is sent to the launcher directly. The
  // temporary program folder holds no key program, and the start fails.
  SendMessage(launcher, WM_COMMAND, kKeyCustom, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Utf8(u8"キーカスタマイズを起動できませんでした。"));
  EXPECT_EQ(boxes[0].caption, Utf8(u8"エラー"));
  EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
  EXPECT_EQ(Result(), -100);
}

TEST_F(LauncherDialogTest, TheKeyProgramGetsTheLauncherAndIsWatchedUntilItEnds) {
  // A shell script takes the place of the key program and writes its first argument to args.txt in
  // its own folder.
  const auto script = program.write("padconfig.exe", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/args.txt\"\n");
  // The script has to be executable, or the launcher would report that the program could not be
  // started.
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  Open();
  Tick();  // the archive timer goes
  SendMessage(launcher, WM_COMMAND, kKeyCustom, 0);
  EXPECT_TRUE(boxes.empty());
  // Timer 1 ticks until the program has ended, then stops.
  int ticks = 0;
  // The sleep gives the script real time to run, while now moves on by 100 ms so that the timer
  // falls due. With the archive timer gone, each delivery counted here comes from the watch on the
  // program. 200 rounds of 20 ms limit the wait to about four seconds.
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now += 100;
    const int delivered = DispatchDialogMessages();
    ticks += delivered;
    if (delivered == 0) break;
  }
  EXPECT_GE(ticks, 1);
  now += 100;
  EXPECT_EQ(DispatchDialogMessages(), 0);
  // The launcher's handle arrives as a decimal 32-bit number, so the expected text narrows the
  // pointer in the same way. The line feed comes from echo.
  EXPECT_EQ(program.read("args.txt"), std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(launcher))) + "\n");
}

TEST_F(LauncherDialogTest, TheLauncherIsDrawnOffscreen) {
  page_log.modes_empty = false;
  Open();
  Tick();
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(platform::imgui::SnapshotDialog(launcher, &pixels, &width, &height));
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
  EXPECT_EQ(width, 570);   // 380 units of 9-point text
  EXPECT_EQ(height, 527);  // 234 units
  // Not one flat colour: the tabs, the button and the texts are there.
  std::set<uint32_t> colours;
  size_t not_face = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    // Packs three bytes of the pixel into one number and leaves out the fourth, which therefore
    // cannot add to the colours counted.
    const uint32_t colour = pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16;
    colours.insert(colour);
    if (colour != 0xF0F0F0) ++not_face;
  }
  EXPECT_GT(colours.size(), 8u);
  // Dividing by 4 gives the number of pixels. For 570 by 527 that is 300,390, so more than 30,039
  // must differ from the background grey.
  EXPECT_GT(not_face, pixels.size() / 4 / 10);
  // Closed before the window system shuts down. TearDown then finds no window and skips its own
  // DestroyWindow.
  DestroyWindow(launcher);
  ShutdownWindowSystem();
}

}  // namespace
