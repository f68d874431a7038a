/*
 * Connects the frame driver to the rest of the program. Calls to lower layers, such as sprites,
 * planes, menus and input, are forwarded directly, while calls to the window, disguise, cursor and
 * frame-rate overlay go through function pointers that SetShellLinks installs. Direct3DDevice puts
 * the global Direct3D application behind the FrameDevice interface. The wrappers that use pointers
 * test them first, so a frame can run before anything is installed.
 */
#include "app/frame/frame_services.h"

#include "app/frame/frame_driver.h"
#include "device/text/balloon.h"
#include "menu2/callback_menu.h"
#include "menu2/widgets.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/application/device_lock.h"
#include "device/input/input_application.h"
#include "device/sprite/sprite.h"
#include "platform/win/message_queue.h"
#include "lua/script_host.h"
#include "vlib/links_record.h"
#include "scene/toplevel/toplevel_draws.h"

namespace frame_service {
namespace {

// A local static is built on first use with all pointers null, so the links can be read before
// SetShellLinks has run, whatever the order of static initialisation.
ShellLinks& Links() {
  static ShellLinks links;
  return links;
}

// Looked up again for each call instead of being kept, so a device that is created, replaced or
// released later is noticed. Null when either the application or its device is absent.
IDirect3DDevice9Ex* Device() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

// Holds no state of its own. Without a device, the calls that return a result give E_FAIL and the
// drawing calls do nothing, so callers need no null test.
class Direct3DDevice : public FrameDevice {
 public:
  bool exists() override { return Device() != nullptr; }
  int32_t test_cooperative_level() override {
    IDirect3DDevice9Ex* device = Device();
    return device ? device->TestCooperativeLevel() : E_FAIL;
  }
  int32_t begin_scene() override {
    IDirect3DDevice9Ex* device = Device();
    return device ? device->BeginScene() : E_FAIL;
  }
  int32_t end_scene() override {
    IDirect3DDevice9Ex* device = Device();
    return device ? device->EndScene() : E_FAIL;
  }
  void clear_to_black() override {
    if (IDirect3DDevice9Ex* device = Device()) {
      // A count of 0 with no rectangles clears the whole viewport.
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                    1.0f, 0);
    }
  }
  // The states are not put back afterwards, so scene drawing in the next frame has to set those it
  // depends on.
  void set_overlay_states() override {
    IDirect3DDevice9Ex* device = Device();
    if (device == nullptr) return;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  int32_t present() override {
    IDirect3DDevice9Ex* device = Device();
    return device ? device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0) : E_FAIL;
  }
  // Goes to the application rather than the device, since the application holds the display
  // settings the reset uses.
  void reset() override {
    if (g_D3DApplication != nullptr) g_D3DApplication->Reset(nullptr);
  }
  int32_t set_dialog_box_mode(bool on) override {
    IDirect3DDevice9Ex* device = Device();
    return device ? device->SetDialogBoxMode(on ? 1 : 0) : E_FAIL;
  }
  // The lock is a global, separate from the device, so it can be taken even while no device
  // exists.
  void lock() override { g_DeviceLock.lock(); }
  void unlock() override { g_DeviceLock.unlock(); }
};

}  // namespace

FrameDevice& Direct3DFrameDevice() {
  static Direct3DDevice device;
  return device;
}

// Each line pairs a name with the current slot and its new value. The three must refer to the same
// member; a mix-up between members of the same type would still compile.
void SetShellLinks(const ShellLinks& links) {
  links_record::Installer install("frame_service::ShellLinks");
  install.Pointer("main_window_shows_frames", Links().main_window_shows_frames, links.main_window_shows_frames);
  install.Pointer("main_window_is_windowed", Links().main_window_is_windowed, links.main_window_is_windowed);
  install.Pointer("post_main_window_message", Links().post_main_window_message, links.post_main_window_message);
  install.Pointer("switch_display_mode", Links().switch_display_mode, links.switch_display_mode);
  install.Pointer("disguise_active", Links().disguise_active, links.disguise_active);
  install.Pointer("disguise_cover", Links().disguise_cover, links.disguise_cover);
  install.Pointer("set_cursor_type", Links().set_cursor_type, links.set_cursor_type);
  install.Pointer("draw_frame_rate_overlay", Links().draw_frame_rate_overlay, links.draw_frame_rate_overlay);
  install.Pointer("update_cursor", Links().update_cursor, links.update_cursor);
  install.Pointer("update_cursor_glide", Links().update_cursor_glide, links.update_cursor_glide);
  install.Pointer("draw_software_cursor", Links().draw_software_cursor, links.draw_software_cursor);
}
// An added member makes the struct larger than 11 pointers and stops the build until a line is
// added above and the count is raised.
static_assert(sizeof(ShellLinks) == 11 * sizeof(void (*)()), "every member is installed above");

bool MainWindowShowsFrames() {
  // The null test comes first and settles the answer: an unset link counts as true here, so frames
  // run without a window.
  return Links().main_window_shows_frames == nullptr || Links().main_window_shows_frames();
}
bool MainWindowIsWindowed() {
  return Links().main_window_is_windowed == nullptr || Links().main_window_is_windowed();
}
void PostMainWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (Links().post_main_window_message) Links().post_main_window_message(message, wparam, lparam);
}
void SwitchDisplayMode(int fullscreen) {
  if (Links().switch_display_mode) Links().switch_display_mode(fullscreen);
}

// The two null tests are opposite on purpose: an unset disguise_active means no disguise, an unset
// disguise_cover means the frame is presented.
bool DisguiseActive() { return Links().disguise_active != nullptr && Links().disguise_active(); }
bool DisguiseCover() { return Links().disguise_cover == nullptr || Links().disguise_cover(); }

void AddInputTime(double dt) {
  if (DIApplication::Instance()) DIApplication::AdvanceClock(dt);
}
void PollInput() {
  if (DIApplication::Instance()) DIApplication::Poll();
}
void GetPadButton9(uint8_t* now, uint8_t* before) {
  *now = 0;
  *before = 0;
  // Without an input application both bytes stay 0, which PollInput in the frame driver reads as a
  // button that is not pressed.
  if (DIApplication* input = DIApplication::Instance()) {
    *now = input->snapshot().pad.joystick.buttons[9];
    *before = input->snapshot().previous_pad.joystick.buttons[9];
  }
}

// The leading :: is needed: inside this namespace the plain name would find this wrapper, which
// would then call itself without end. The same holds for the other wrappers that share a name with
// their target.
void AdvanceAllSprites(double dt) { ::AdvanceAllSprites(dt); }
void UpdatePlanes(double dt) { UpdatePlaneList(dt); }
void UpdateOldMenus(double dt) { UpdateMenus(dt); }
void UpdateMenuWidgets(double dt) { menu2::CWidgets::GetInstance().Update(dt); }
void ClearBalloonDrawMarks() { ::ClearBalloonDrawMarks(); }
void DrawTopLevelPlanes() { ::DrawTopLevelPlanes(); }
void DrawUnownedSprites() { ::DrawUnownedSprites(); }
void DrawOldMenus() { DrawAllMenus(); }
void DrawMenuWidgets() {
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
  widgets.Draw();
  // Moved on after the draw, so Draw still works with the old serial.
  widgets.AdvanceDrawSerial();
}
void DrawBalloons() { DrawAllBalloons(); }
void RunToplevelDrawHooks() { DrawToplevelEntries(); }

// False both when there is no script host and when its stack is empty; the frame driver then
// clears the target to black instead of drawing a process.
bool ScriptRunning() { return LuaScript != nullptr && !LuaScript->stack.empty(); }

void SetCursorType(int type) {
  if (Links().set_cursor_type) Links().set_cursor_type(type);
}
void DrawFrameRateOverlay() {
  if (Links().draw_frame_rate_overlay) Links().draw_frame_rate_overlay();
}
void UpdateCursor(double dt) {
  if (Links().update_cursor) Links().update_cursor(dt);
}
void UpdateCursorGlide(double dt) {
  if (Links().update_cursor_glide) Links().update_cursor_glide(dt);
}
void DrawSoftwareCursor() {
  if (Links().draw_software_cursor) Links().draw_software_cursor();
}

}  // namespace frame_service
