// Activation of the main window (message 0x412) and the reacquiring of input after a display
// switch (message 0x414).
#include "app/frame/frame_clock.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/window_handlers.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

using namespace platform::win;

namespace {

constexpr int kActivationInputDevices = 7;

uintptr_t reacquireTimer = 0;

// Stops its own timer once it has done its work. The global is cleared only if it still names this
// timer.
void ReacquireInputTimer(HWND, UINT, uintptr_t id, uint32_t) {
  if (!windowActive) return;  // keeps firing until the window is active again
  InputService& input = *Services().input;
  input.set_acquire(kActivationInputDevices, true);
  input.sync_key_state(paused != 0);
  KillTimer(HWND{}, id);
  if (reacquireTimer == id) reacquireTimer = 0;
}

}  // namespace

// Settles windowActive first, derives paused from it, then passes both on to sound and input; each
// step reads the result of the one before.
void HandleActivation(HWND window, bool active) {
  const WindowServices& services = Services();
  if (!services.display->application_exists()) return;
  bool keepRunning = false;
  if (!isWindowed) {
    if (closing) return;
    if (active) {
      if (IsIconic(window)) ShowWindow(window, SW_SHOW);
      windowActive = 1;
    } else {
      ShowWindow(window, services.disguise->hidden_show_command(SW_SHOWMINIMIZED));
      windowActive = 0;
    }
  } else if (active) {
    windowActive = 1;
  } else if (PauseInactive || IsIconic(window)) {
    windowActive = 0;
  } else {
    // Windowed, visible and with PauseInactive off, the game counts as active even without the
    // focus, and SafetyPause is written as 1.
    windowActive = 1;
    keepRunning = true;
  }
  WriteSettingDword(keepRunning ? 1 : 0, kMainSettingsKey, "SafetyPause");
  if (!windowActive) {
    paused = 1;
  } else if (!services.disguise->active()) {
    paused = 0;
  }
  const bool nowPaused = paused != 0;
  services.sound->pause_music(nowPaused);
  services.sound->pause_looping_sounds(nowPaused);
  if (nowPaused) services.sound->stop_all_voices();
  if (services.input->exists()) {
    services.input->set_acquire(kActivationInputDevices, windowActive != 0);
    // Tests the real activation, not windowActive, which is also 1 for a game running on in the
    // background.
    if (active) services.input->sync_key_state(nowPaused);
  }
}

void StartInputReacquire() {
  // Passing the old id makes SetTimer replace a timer still running, so repeated calls do not pile
  // up timers.
  reacquireTimer = SetTimer(nullptr, reacquireTimer, 10, ReacquireInputTimer);
}
