/*
 * Lets a window test steer what each service answers through plain public fields, then check which
 * requests the window made and in what order. The fixture owns one of each fake, installs their
 * addresses before it creates the window, and puts the earlier services back in TearDown. Messages
 * reach the window directly through Send or from the queue through Flush. The window's state lives
 * in globals shared by the tests of a process, so ResetState runs at both ends of a test.
 */
#pragma once
// Fakes of the main window's services that write what they were asked into one call list, and
// a fixture that gives every test a fresh main window in a temporary home, with the window
// state back at its starting values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/startup/scenario_service.h"
#include "tests/app/idle_window_services.h"
#include "scene/process/process.h"
#include "app/settings/settings.h"
#include "app/system/single_instance.h"
#include "app/window/text_input_request.h"
#include "app/window/window_procedure.h"
#include "platform/win/key_state.h"
#include "platform/win/menu_bar.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace window_test {

// Being inline, this is one list for the whole program, whichever source files include it.
// Arguments are written into the entry text, so a test compares whole strings such as "Reset
// 640x360".
inline std::vector<std::string> calls;

struct FakeDisguise : IdleDisguise {
  bool isActive = false;
  int quitAnswer = 2;
  bool passMessages = true;
  int hiddenCommand = -1;  // -1: the command asked for
  bool active() override { return isActive; }
  bool filter_message(HWND, uint32_t, uintptr_t, intptr_t) override { return passMessages; }
  int ask_quit() override {
    calls.push_back("AskQuit");
    return quitAnswer;
  }
  // Any negative hiddenCommand passes the request through, so 0 is a real override: with
  // hiddenCommand 0, a request for 5 returns 0.
  int hidden_show_command(int command) override { return hiddenCommand < 0 ? command : hiddenCommand; }
  void on_main_window_sized() override { calls.push_back("DisguiseSized"); }
  // Reports success but leaves isActive alone, unlike end_if_allowed, which clears it. A test that
  // needs an active disguise sets the field itself.
  bool toggle() override {
    calls.push_back("ToggleDisguise");
    return true;
  }
  void end_if_allowed() override {
    calls.push_back("EndDisguise");
    isActive = false;
  }
};

struct FakeInput : IdleInput {
  bool present = true;
  bool consume = false;
  bool exists() override { return present; }
  bool handle_message(HWND, uint32_t, uintptr_t, intptr_t) override { return consume; }
  // The kinds are written as a plain number: kinds 3 with on true gives "SetAcquire 3 on".
  void set_acquire(int kinds, bool on) override {
    calls.push_back("SetAcquire " + std::to_string(kinds) + (on ? " on" : " off"));
  }
  void sync_key_state(bool clear) override { calls.push_back(clear ? "SyncKeyState clear" : "SyncKeyState"); }
};

struct FakeDisplay : IdleDisplay {
  bool application = true;
  bool device = false;
  bool fullscreen = false;
  bool resetSucceeds = true;
  bool windowed = true;
  platform::win::RECT adapterMonitor{0, 0, 1024, 768};
  bool application_exists() override { return application; }
  bool device_exists() override { return device; }
  bool device_fullscreen() override { return fullscreen; }
  bool windowed_setting() override { return windowed; }
  // Changes the setting only. What device_fullscreen reports follows at the next reset that
  // succeeds.
  void set_windowed_setting(bool value) override { windowed = value; }
  void load_present_settings() override {}
  // The entry is written before the outcome is decided, so a failed reset is listed too. On
  // success the device takes up the windowed setting: with windowed false, fullscreen becomes
  // true. On failure fullscreen keeps its old value, as if the device had stayed in its former
  // mode.
  bool reset_with_display_settings(int width, int height) override {
    calls.push_back("Reset " + std::to_string(width) + "x" + std::to_string(height));
    if (resetSucceeds) fullscreen = !windowed;
    return resetSucceeds;
  }
  void reset_current() override { calls.push_back("ResetCurrent"); }
  // Always succeeds, and writes through rect without a check, so the caller must pass a real one.
  bool adapter_monitor_rect(platform::win::RECT* rect) override {
    *rect = adapterMonitor;
    return true;
  }
};

struct FakeCursor : IdleCursor {
  bool screenshotSaved = true;
  bool imageSet = false;
  bool hardware = false;
  bool image_set_active() override { return imageSet; }
  bool hardware_cursor_usable() override { return hardware; }
  void show_device_cursor(bool show, bool force) override {
    calls.push_back(std::string("ShowDeviceCursor ") + (show ? "on" : "off") + (force ? " forced" : ""));
  }
  void move_device_cursor(int x, int y) override {
    calls.push_back("MoveDeviceCursor " + std::to_string(x) + "," + std::to_string(y));
  }
  void toggle_frame_rate_overlay() override { calls.push_back("ToggleFrameRate"); }
  // The path is filled in even when screenshotSaved is false, so a caller has to go by the
  // returned answer and not by whether the path is empty.
  bool save_screenshot(std::wstring* path) override {
    calls.push_back("SaveScreenshot");
    *path = L"/shots/260101_000000.png";
    return screenshotSaved;
  }
};

struct FakeSound : IdleSound {
  void play_effect(const char* name) override { calls.push_back(std::string("PlayEffect ") + name); }
  void pause_music(bool paused) override { calls.push_back(paused ? "PauseMusic" : "ResumeMusic"); }
  void pause_looping_sounds(bool paused) override { calls.push_back(paused ? "StopLoops" : "PlayLoops"); }
  void stop_all_voices() override { calls.push_back("StopAllVoices"); }
};

struct FakeScenario : ScriptScenarioService {
  ScenarioState flags;
  bool content = false;
  bool busy = false;
  // Returns a copy of flags, so a change a test makes shows up at the window's next call, not in a
  // state it already holds.
  ScenarioState state() override { return flags; }
  bool message_window_has_content() override { return content; }
  bool message_window_busy() override { return busy; }
  void toggle_skip() override { calls.push_back("ToggleSkip"); }
  void toggle_auto_mode() override { calls.push_back("ToggleAutoMode"); }
  void open_backlog() override { calls.push_back("OpenBacklog"); }
  void restart_game_script() override { calls.push_back("RestartGameScript"); }
  void log_debug_status() override { calls.push_back("LogDebugStatus"); }
  // Notes the caption and state as they are when the dialog is asked for, and leaves the request
  // unchanged, so a test that wants an answer has to supply it.
  void run_text_input_dialog(INPUTTEXTINFO& request) override {
    calls.push_back("TextInputDialog " + request.caption + " state " + std::to_string(request.state));
  }
};

struct FakeMenus : IdleGameMenus {
  bool saveLoadOpen = false;
  bool quickSave = false;
  bool inputFree = true;
  bool messageBox = false;
  bool endMessageBox = false;
  int menuCount = 0;
  bool systemMenuOpens = false;
  bool consume = false;
  void handle_save_load_hotkey(int command, int mode, int extra) override {
    calls.push_back("HandleSaveLoadHotkey " + std::to_string(command) + " " + std::to_string(mode) + " " +
                    std::to_string(extra));
  }
  bool save_load_menu_open() override { return saveLoadOpen; }
  bool quick_save_exists() override { return quickSave; }
  bool toplevel_input_free() override { return inputFree; }
  bool message_box_open() override { return messageBox; }
  bool end_message_box_open() override { return endMessageBox; }
  int toplevel_menu_count() override { return menuCount; }
  // The answer comes from systemMenuOpens, which the call does not flip: two toggles in a row give
  // the same result.
  bool toggle_system_menu() override {
    calls.push_back("ToggleSystemMenu");
    return systemMenuOpens;
  }
  void confirm_return_to_title() override { calls.push_back("ConfirmReturnToTitle"); }
  void confirm_quit() override { calls.push_back("ConfirmQuit"); }
  void build_slot_menus(platform::win::HMENU) override { calls.push_back("BuildSlotMenus"); }
  bool menu_message_hook(uint32_t, uintptr_t, intptr_t) override { return consume; }
};

struct FakeShell : IdleShell {
  int failedDialogAnswer = 1;
  void open_settings_dialog(int command) override {
    // Reads the window's global paused flag during the call, so the entry shows whether the game
    // was already paused when the dialog opened, for example "OpenSettingsDialog 7 paused".
    calls.push_back("OpenSettingsDialog " + std::to_string(command) + (paused ? " paused" : ""));
  }
  void about_dialog() override { calls.push_back("AboutDialog"); }
  int display_switch_failed_dialog(int fallbackMode) override {
    calls.push_back("DisplaySwitchFailedDialog " + std::to_string(fallbackMode));
    return failedDialogAnswer;
  }
  void screenshot_upload_dialog(const std::string& path) override { calls.push_back("UploadDialog " + path); }
  void send_support_mail() override { calls.push_back("SendSupportMail"); }
  void open_with_shell(const std::wstring& target) override {
    // Each wide character is cut down to one char, so entries are readable only for plain ASCII
    // targets.
    calls.push_back("Open " + std::string(target.begin(), target.end()));
  }
};

// A process on top of the stack that lists the messages its hook sees.
class HookProcess : public CProcess {
 public:
  HookProcess() : CProcess("Script") {}
  bool hook(HWND, uint32_t message, uintptr_t, intptr_t) override {
    // Keeps the message numbers in order of arrival and drops the parameters. The hook answers
    // true to every message.
    seen.push_back(message);
    return true;
  }
  std::vector<uint32_t> seen;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a video driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (const char* name : kHomeVariables) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown can unset it again. This has to happen before the home is moved, or the temporary
      // paths would be saved.
      savedHome.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    test_support::UseTemporaryHome(home.path());
    ForgetRootFolders();
    ReleaseSingleInstance();
    calls.clear();
    ResetState();
    // The services are given as addresses of fixture members, so they must be replaced before the
    // fixture is destroyed; TearDown does that.
    previous = SetWindowServices({&disguise, &input, &display, &cursor, &sound, &scenario, &menus, &shell});
    ASSERT_NE(CreateMainWindow(), nullptr);
    ApplyWindowMode(0);
    Flush();
    // Creating the window, setting its mode and flushing the queue may all write entries. Dropping
    // them lets a test's list begin with its own actions.
    calls.clear();
  }

  void TearDown() override {
    // A test may have destroyed the window itself, hence the check.
    if (platform::win::IsWindow(mainWindow)) platform::win::DestroyWindow(mainWindow);
    // In Win32 a menu attached to a window is destroyed with it, so a handle that is no longer a
    // menu is dropped here and not destroyed a second time.
    if (!platform::win::IsMenu(mainMenu)) mainMenu = nullptr;
    platform::win::DestroyMenu(mainMenu);
    mainMenu = nullptr;
    mainWindow = nullptr;
    // Messages still waiting would otherwise reach the next test's window.
    platform::win::ResetMessageQueue();
    platform::win::ClearKeyStates();
    platform::win::SetMessageBoxHandler(nullptr);
    ResetTextInputRequests();
    SetWindowServices(previous);
    ReleaseSingleInstance();
    ResetState();
    // The temporary home goes with the test: the next one starts from the real environment.
    for (size_t i = 0; i < savedHome.size(); ++i) {
      // The index pairs the two lists, which works because SetUp saved the values in the order of
      // kHomeVariables.
      if (savedHome[i]) {
        setenv(kHomeVariables[i], savedHome[i]->c_str(), 1);
      } else {
        unsetenv(kHomeVariables[i]);
      }
    }
    ForgetRootFolders();
  }

  static void ResetState() {
    paused = 0;
    singleStep = 0;
    windowActive = 1;
    dialogBoxMode = 0;
    dialogBoxDepth = 0;
    displayModeRequest = 0;
    closing = 0;
    clickActivated = 0;
    // Ending the string at its first character empties it; the bytes after that stay as they were.
    typedChars[0] = '\0';
    windowDestroyed = 0;
    programClosing = 0;
    windowInitialised = 0;
    running = 0;
    isWindowed = 1;
    popupMenu = nullptr;
    popupSubMenu = nullptr;
    PauseInactive = 0;
    CaptureFormat = 3;
    ConnectNetwork = 0;
    BtlTextVisible = 1;
    WindowDisguiseType = 2;
    FullScreenDisguiseType = 2;
    ScreenWidth = 640;
    ScreenHeight = 360;
    Fullscreen = 0;
    WindowRectStored = false;
    // The windows are sized without the game's menu bar unless a test draws one.
    platform::win::SetMenuBarHeight(0);
  }

  // Runs every waiting message through the window.
  static void Flush() {
    platform::win::MSG message;
    // The limit of 200 messages keeps a window that posts a new message for each one it handles
    // from hanging the test.
    for (int i = 0; i < 200 && platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE); ++i) {
      // In Win32 a paint message keeps coming back until the window's area is validated, so this
      // stops one paint from using up the whole limit.
      if (message.message == platform::win::WM_PAINT) platform::win::ValidateRect(message.hwnd);
      platform::win::DispatchMessage(&message);
    }
  }

  static intptr_t Send(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
    return platform::win::SendMessage(mainWindow, message, wparam, lparam);
  }

  static int StoredDword(const char* name) {
    // The -1 remains if the read writes nothing, so a test cannot tell a missing setting from a
    // stored -1.
    int value = -1;
    ReadSettingDword(kMainSettingsKey, name, &value);
    return value;
  }

  static constexpr const char* kHomeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"};
  std::vector<std::optional<std::string>> savedHome;
  test_support::TempFolder home;
  FakeDisguise disguise;
  FakeInput input;
  FakeDisplay display;
  FakeCursor cursor;
  FakeSound sound;
  FakeScenario scenario;
  FakeMenus menus;
  FakeShell shell;
  WindowServices previous{};
};

}  // namespace window_test
