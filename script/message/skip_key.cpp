/*
 * Decides whether skipping is on: flags and window states that forbid it are checked first, then
 * the skip-mode flag, a Control key, and the settings' skip key and pad.
 */
#include <cstdint>

#include "device/input/input_application.h"
#include "script/message/text_runs.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

namespace {

constexpr uint32_t kControlKeys[] = {0x11, 0xA2, 0xA3};  // Control, left and right

bool ControlDown() {
  DIApplication* input = DIApplication::Instance();
  if (!input) return false;
  for (uint32_t key : kControlKeys) {
    if (input->snapshot().keys[key] & kInputDown) return true;
  }
  return false;
}

}  // namespace

bool IsSkipHeld() {
  bool control = ControlDown();
  // This comes before the returns below, so a release is noticed even while skipping is forbidden.
  // The flag hides a Control key that is held down, and the first call that finds it up clears the
  // flag.
  if (g_SystemFlags[kDisableCtrlSkip] != 0) {
    if (control) {
      control = false;
    } else {
      g_SystemFlags[kDisableCtrlSkip] = 0;
    }
  }
  const scenario_settings_links_t& settings = ScenarioSettings();
  const bool active = settings.main_window_active();
  if (!active && settings.pause_inactive()) return false;
  if (g_ScenarioModes.frozen || g_SystemFlags[kDisableSkip] != 0) return false;
  if (g_SystemFlags[kMsgSkipMode] != 0) return true;
  if (control && g_SystemFlags[kCancelLoadSkip] == 0 && active) return true;
  return settings.skip_key_pushed() || settings.skip_pad_held();
}
