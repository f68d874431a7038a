/*
 * Adapts the graphics application, input object and sound engine to the interfaces the window code
 * calls. Display and input methods check that their object exists and fall back to a harmless
 * answer, so the window can call them before the devices are created. Display changes take two
 * steps: the shared presentParameters are edited, then a reset applies them. InstallDeviceServices
 * creates the service objects and registers them with the window.
 */
#include "app/startup/device_services.h"

#include "app/settings/present_settings.h"
#include "app/overlay/cursor_service.h"
#include "app/startup/game_menu_service.h"
#include "app/startup/scenario_service.h"
#include "app/startup/shell_services.h"
#include "device/graphics/application/d3d_application.h"
#include "device/input/input_application.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_play.h"
#include "platform/win/display.h"
#include "script/script_music.h"
#include "script/voice/voice_player.h"

bool DeviceDisplayService::application_exists() { return g_D3DApplication != nullptr; }

// The application can exist without a device, so both are tested; the methods that touch the
// device go through this check.
bool DeviceDisplayService::device_exists() { return g_D3DApplication && g_D3DApplication->device; }

bool DeviceDisplayService::device_fullscreen() {
  return device_exists() && g_D3DApplication->present.Windowed == 0;
}

bool DeviceDisplayService::can_render_windowed() {
  // With no application yet the answer is yes, so windowed mode is not ruled out early.
  return !g_D3DApplication || (g_D3DApplication->capFlags & kCapWindowed) != 0;
}

bool DeviceDisplayService::device_lost() {
  // True only while the device cannot be reset yet. Once Direct3D reports that a reset is
  // possible, the code differs and this returns false.
  return device_exists() && g_D3DApplication->device->TestCooperativeLevel() == D3DERR_DEVICELOST;
}

bool DeviceDisplayService::windowed_setting() { return presentParameters.Windowed != 0; }

// Changes the shared parameters only; the screen stays as it is until a reset.
void DeviceDisplayService::set_windowed_setting(bool windowed) { presentParameters.Windowed = windowed ? 1 : 0; }

void DeviceDisplayService::load_present_settings() { LoadPresentSettings(); }

bool DeviceDisplayService::reset_with_display_settings(int width, int height) {
  if (!device_exists()) return false;
  // The new size stays in the shared parameters even if the reset fails. Without a device they are
  // not touched.
  presentParameters.BackBufferWidth = static_cast<uint32_t>(width);
  presentParameters.BackBufferHeight = static_cast<uint32_t>(height);
  // Reset works on a copy, so nothing it writes there alters the shared parameters.
  D3DPRESENT_PARAMETERS params = presentParameters;
  return SUCCEEDED(g_D3DApplication->Reset(&params));
}

void DeviceDisplayService::reset_current() {
  if (device_exists()) g_D3DApplication->Reset(nullptr);
}

bool DeviceDisplayService::adapter_monitor_rect(platform::win::RECT* rect) {
  if (!g_D3DApplication || !rect) return false;
  // Adapter n is display n, whose monitor handle is n + 1.
  platform::win::MONITORINFO info{};
  // Adapter 0 therefore asks for handle 1. On failure the caller's rectangle is left unwritten.
  if (!platform::win::GetMonitorInfo(static_cast<platform::win::HMONITOR>(g_D3DApplication->adapter) + 1, &info))
    return false;
  *rect = info.rcMonitor;
  return true;
}

int DeviceDisplayService::adapter_ordinal() {
  // 0 is also the first adapter's number, so the result does not tell whether an application
  // exists.
  return g_D3DApplication ? static_cast<int>(g_D3DApplication->adapter) : 0;
}

bool DeviceInputService::exists() { return DIApplication::Instance() != nullptr; }

bool DeviceInputService::handle_message(HWND, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Without an input object the message counts as not handled.
  return DIApplication::Instance() && DIApplication::HandleMessage(message, wparam, lparam);
}

void DeviceInputService::set_acquire(int kinds, bool on) {
  if (DIApplication::Instance()) DIApplication::SetAcquire(kinds, on);
}

void DeviceInputService::sync_key_state(bool clear) {
  if (DIApplication::Instance()) DIApplication::SyncKeyState(clear);
}

void DeviceSoundService::play_effect(const char* name) { velkor::sound::play(name, 1.0f, 0.0f, nullptr); }

void DeviceSoundService::pause_music(bool paused) { PauseMusic(paused ? 1 : 0); }

void DeviceSoundService::pause_looping_sounds(bool paused) { PauseScriptSounds(paused); }

void DeviceSoundService::stop_all_voices() { StopAllVoices(); }

void InstallDeviceServices() {
  // Static because the window services keep only pointers to these objects, which must outlive
  // this call. A second call registers the same objects again.
  static DeviceDisplayService display;
  static DeviceInputService input;
  static DeviceSoundService sound;
  static DialogShellService shell;
  static OverlayCursorService cursor;
  static ScriptScenarioService scenario;
  WindowServices services{};
  services.scenario = &scenario;
  services.sound = &sound;
  services.display = &display;
  services.input = &input;
  services.shell = &shell;
  services.cursor = &cursor;
  SetWindowServices(services);
  InstallGameMenuService();
}
