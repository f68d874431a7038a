#pragma once
// The real start-up with its real services, run in the test's process and driven from a timer as
// a user would drive it: the fixture of the start-up tests that play the game.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "app/window/window_procedure.h"
#include "battle/core/system.h"
#include "menu2/callback_menu.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "platform/imgui/dialog_renderer.h"
#include "platform/win/cursor.h"
#include "platform/win/dialog.h"
#include "platform/win/end_session.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "scene/process/process_stack.h"
#include "script/choices/links.h"
#include "script/message_window/page_wait_state.h"
#include "script/title/title_process.h"
#include "tests/app/fast_clock.h"
#include "tests/app/shell_renderers_removed.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_writer.h"

namespace real_startup {

namespace win = platform::win;

// What a test does once the game runs (called on the main thread from a timer, every 20 ms,
// with the number of the call) and how it answers the dialogs.
inline std::function<void(int)> whileRunning;
inline std::function<win::INT_PTR(win::Dialog*)> answerDialog;

inline void Tick(HWND, win::UINT, uintptr_t, uint32_t) {
  static int calls = 0;
  if (running && whileRunning) whileRunning(++calls);
}

inline win::INT_PTR DialogLoop(win::Dialog* dialog) { return answerDialog(dialog); }

inline win::INT_PTR StartLauncherShowOthers(win::Dialog* dialog) {
  if (win::GetDialogLayout(dialog)->id == kLauncherDialogLayout.id) {
    win::EndDialog(dialog, 1);
    return 1;
  }
  return platform::imgui::RunModalDialog(dialog);
}

// Ends all but one frame in `n` after its update, as the frame driver's own skip ends them: the
// frames are counted where they begin, since the timer that runs a test's steps may not fire
// between two quick undrawn frames (one skip set from it left every other frame drawn).
class FrameSkipper : public FrameDevice {
 public:
  void wrap(FrameDevice* inner, int n) {
    inner_ = inner;
    oneIn_ = n;
  }

  bool exists() override { return inner_->exists(); }
  int32_t test_cooperative_level() override { return inner_->test_cooperative_level(); }
  int32_t begin_scene() override {
    if (frames_++ % oneIn_ != 0) skipDrawOnce = 1;
    return inner_->begin_scene();
  }
  int32_t end_scene() override { return inner_->end_scene(); }
  void clear_to_black() override { inner_->clear_to_black(); }
  void set_overlay_states() override { inner_->set_overlay_states(); }
  int32_t present() override { return inner_->present(); }
  void reset() override { inner_->reset(); }
  int32_t set_dialog_box_mode(bool on) override { return inner_->set_dialog_box_mode(on); }
  void lock() override { inner_->lock(); }
  void unlock() override { inner_->unlock(); }

 private:
  FrameDevice* inner_ = nullptr;
  int oneIn_ = 1;
  long frames_ = 0;
};

class RealStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHome(home.path());
    home.write("pack/data/readme.txt", "sample");
    ASSERT_TRUE(WritePakArchive((program.path() / "sample.pak").wstring().c_str(),
                                (home.path() / "pack").wstring().c_str(), PakNameEncoding::utf8));
    SetProgramFolder(program.path().wstring() + L"/");
    WriteSettingDword(1, kMainSettingsKey, "ConnectNetwork");
    WriteSettingDword(0, kMainSettingsKey, "AutoUpdate");
    answerDialog = StartLauncherShowOthers;
    win::SetModalDialogLoop(DialogLoop);
    timer_ = win::SetTimer(nullptr, 0, 20, Tick);
    win::ResetEndSession();
  }
  // The next test's game must not call this test's steps, whose captures are gone.
  void TearDown() override {
    win::KillTimer(static_cast<HWND>(nullptr), timer_);
    whileRunning = nullptr;
    if (GetFrameDevice() == &skipper_) SetFrameDevice(nullptr);
    // A later test's game starts from a real clock read from zero.
    if (fastClock_) {
      platform::clock::SetSource(nullptr);
      platform::clock::ProcessClock().restart();
      lastFrameTime = 0.0;
      fastClock_.reset();
    }
  }

  // Runs the game to its end; false when it did not end within `seconds` (a loaded test machine
  // starts the sanitized game slowly).
  bool RunGame(int* safetyQuit, int seconds = 60) {
    std::atomic<bool> ended{false};
    std::atomic<bool> watchdogFired{false};
    std::thread watchdog([&] {
      for (int i = 0; i < seconds * 10 && !ended; ++i) usleep(100000);
      if (!ended) {
        watchdogFired = true;
        win::PostQuitMessage(0);
      }
    });
    EXPECT_EQ(GameMain(), 0);
    const bool inTime = !watchdogFired;
    ended = true;
    watchdog.join();
    *safetyQuit = -1;
    ReadSettingDword(kMainSettingsKey, "SafetyQuit", safetyQuit);
    return inTime;
  }

  // The test's steps run before every frame, however quick the frames (the timer's shortest period).
  void TickEveryFrame() { win::SetTimer(nullptr, timer_, win::USER_TIMER_MINIMUM, Tick); }

  // For a test that reads the game's state and not its pictures: from now on one frame in `n` is
  // drawn (over the frame device in use), the others end after their update. The game's clock,
  // update and input run as they do when it draws; the software rasteriser no longer takes most
  // of a whole-game test's time.
  void DrawOneFrameIn(int n) {
    if (GetFrameDevice() == &skipper_) return;
    skipper_.wrap(GetFrameDevice(), n);
    SetFrameDevice(&skipper_);
  }

  // For a test whose assertions hold on the game's own clock (what happens and in which order, and
  // any length it measures on that clock): the game's clock runs `timesAsFast` times as fast as
  // the real one, so its waits take that many fewer frames. The test's own steps keep the real
  // pace of their timer.
  void RunTheGameClockFaster(uint32_t timesAsFast) {
    fastClock_.emplace(timesAsFast);
    platform::clock::SetSource(&*fastClock_);
  }

  // For a test that judges what the game does after a point and not the way there (the scene
  // read to its battle): from the call on, the game's clock keeps the real pace, going on from
  // where it stands.
  void RunTheGameClockAtRealPace() {
    if (fastClock_) fastClock_->runFrom(1);
  }

  // For a test that reads the game's state and not its pictures: the player's settings turn the
  // field's shadows, reflection and glare off, so that the frames still drawn spare the software
  // rasteriser the stage's shadow and mirror passes.
  void DrawTheFieldPlainly() {
    WriteSettingDword(0, kMainSettingsKey, "ShadowEnable");
    WriteSettingDword(0, kMainSettingsKey, "GlareEnable");
    WriteSettingDword(0, kMainSettingsKey, "ReflectLevel");
  }

  // The game's menu bar, its renderers and this fixture's dialog loop go with the test: a later
  // test's window would otherwise grow by the bar and see its size messages.
  const test_support::ShellRenderersRemovedAtEnd renderers;
  test_support::SavedEnvironment environment;
  test_support::TempFolder home;
  test_support::TempFolder program;
  uintptr_t timer_ = 0;
  FrameSkipper skipper_;
  std::optional<FastClock> fastClock_;
};

// A player at the keyboard and mouse: each step gives its input (again every `retry` loop calls
// while it has not worked) until the game shows what the step waits for; the next step starts a
// few calls after the last was reached.
struct PlayerStep {
  const char* what;
  std::function<bool()> reached;
  std::function<void()> input;
  int retry = 0;  // 0: the input is given once
};

class Player {
 public:
  void follow(std::vector<PlayerStep> steps) { steps_ = std::move(steps); }

  // One loop call; false once every step is reached or one waited too long.
  bool play(int call) {
    if (next_ >= steps_.size()) return false;
    if (call < calmUntil_) return true;
    const PlayerStep& step = steps_[next_];
    if (step.reached()) {
      ++next_;
      givenAt_ = -1;
      startedAt_ = call;
      calmUntil_ = call + kCalmCalls;
      return next_ < steps_.size();
    }
    if (startedAt_ < 0) startedAt_ = call;
    if (call - startedAt_ > kPatienceCalls) return false;
    if (step.input && (givenAt_ < 0 || (step.retry > 0 && call - givenAt_ >= step.retry))) {
      givenAt_ = call;
      step.input();
    }
    return true;
  }

  // A key pressed and let go between two looks at the queue: the input keeps the press for its
  // next frame, and however slow that frame, no key repeat starts.
  static void tap(SDL_Scancode key) {
    test_support::PushKey(key, true);
    test_support::PushKey(key, false);
  }

  // The pointer moved to a point of the main window's client area, as a mouse moves; SDL counts a
  // window's coordinates from its top-left corner, the menu bar's strip included.
  static void pointTo(int x, int y) {
    const win::POINT at = windowPoint(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = at.x;
    event.motion.y = at.y;
    SDL_PushEvent(&event);
  }

  // The left button pressed and let go at a point of the client area, the pointer already there.
  static void press(int x, int y) {
    const win::POINT at = windowPoint(x, y);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.clicks = 1;
      event.button.x = at.x;
      event.button.y = at.y;
      SDL_PushEvent(&event);
    }
  }

  // A left click at a point of the client area: the pointer comes there and the button goes.
  static void click(int x, int y) {
    pointTo(x, y);
    press(x, y);
  }

  // The step never reached; empty when all were.
  std::string stoppedAt() const { return next_ < steps_.size() ? steps_[next_].what : ""; }

 private:
  static constexpr int kCalmCalls = 5;
  static constexpr int kPatienceCalls = 1500;

  static win::POINT windowPoint(int x, int y) {
    win::POINT at{x, y};
    win::ClientToScreen(mainWindow, &at);
    win::RECT frame{};
    win::GetWindowRect(mainWindow, &frame);
    return {at.x - frame.left, at.y - frame.top};
  }

  std::vector<PlayerStep> steps_;
  size_t next_ = 0;
  int givenAt_ = -1;
  int startedAt_ = -1;
  int calmUntil_ = 0;
};

// Lets `player` play its steps in the game's loop calls, and closes the game once they are all
// reached or one waited too long.
inline void PlayThenClose(Player& player) {
  whileRunning = [&player, closed = false](int call) mutable {
    if (closed || player.play(call)) return;
    closed = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
}

inline bool TitleOnTopAndAwake() {
  return TitleProcess && GetTopProcess() == TitleProcess && TitleProcess->active && TitleProcess->visible;
}

inline bool PageWaitsForTheReader() { return !TitleOnTopAndAwake() && g_PageWait.PageWait != 0; }

// "はじめから" on the title, then every page, choice, link and box taken with Enter: the way the
// sample's scene leads into its battle. `lastInput` paces the presses.
inline void TakeTheScenarioOnward(int call, int& lastInput) {
  if (TitleOnTopAndAwake()) {
    if (call - lastInput > 50) {
      lastInput = call;
      Player::click(640, 402);
    }
    return;
  }
  // The scene's camp and shop close with the menu key.
  if (IsTopProcess("Camp")) {
    if (call - lastInput > 10) {
      lastInput = call;
      Player::tap(SDL_SCANCODE_ESCAPE);
    }
    return;
  }
  CMenu* menu = CMenu::Current();
  const bool waits = g_PageWait.PageWait != 0 || (menu && CMenu::IsListed(menu)) || g_Links.mode != 0;
  if (waits && call - lastInput > 10) {
    lastInput = call;
    Player::tap(SDL_SCANCODE_RETURN);
  }
}

// The way into the sample battle that a battle test takes each loop call: the scenario led
// onward until a battle runs, and the game closed on asking or once the battle seen has ended.
struct BattleVisit {
  // The running battle; null while the scenario leads there, and after the game was closed.
  velkor::battle::system_t* battle(int call) {
    if (done) return nullptr;
    velkor::battle::system_t* system = velkor::battle::current_system();
    if (system == nullptr) {
      if (seen) close();
      else TakeTheScenarioOnward(call, lastInput);
      return nullptr;
    }
    seen = true;
    return system;
  }

  void close() {
    done = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  }

  bool done = false;
  bool seen = false;
  int lastInput = -100;
};

}  // namespace real_startup
