/*
 * Brings input up in a fixed order: the singleton first, then mouse, keyboard and pad under its
 * lock, then the log, which reads back what was set up. A pad that cannot be set does not stop the
 * start.
 */
#include "device/input/input_startup.h"

#include "vlib/log.h"

void StartInput(HWND window, const InputSystemValues& values, const InputPadSettings& pad) {
  LogPrintf("\r\n[Input]");
  DIApplication::Initialize(window, values);
  {
    platform::sync::LockGuard guard(DIApplication::Lock());
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    SetPadFromSettings(pad);
  }
  LogInputDevices();
  LogPrintf("%s", "");
}

HRESULT SetPadFromSettings(const InputPadSettings& pad) {
  if (!pad.enabled) return S_FALSE;
  switch (pad.identity_kind) {
    case 2: return DIApplication::SetPadDevice(nullptr, pad.user_index);
    case 3: return DIApplication::SetPadDevice(&pad.guid, -1);
    // Kinds 0 and 1 both land here; no GUID and index -1 leave the choice automatic.
    default: return DIApplication::SetPadDevice(nullptr, -1);
  }
}

void LogInputDevices() {
  platform::sync::LockGuard guard(DIApplication::Lock());
  const DIApplication* input = DIApplication::Instance();
  // Without a singleton, mouse and keyboard are logged as uninitialized and the pad block still
  // follows.
  if (input && input->has_mouse()) {
    LogPrintf("Mouse: %s", input->mouse_is_raw() ? "RawInput" : "WindowsMessage");
    if (input->snapshot().swap_buttons) LogPrintf("  Swap the left and right buttons.");
  } else {
    LogPrintf("Mouse: Uninitialized.");
  }
  if (input && input->has_keyboard()) {
    LogPrintf("Keyboard: %s", input->keyboard_is_raw() ? "RawInput" : "WindowsMessage");
  } else {
    LogPrintf("Keyboard: Uninitialized.");
  }
  DIApplication::LogPadInfo();
}
