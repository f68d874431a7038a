#pragma once
// What one frame asks of the services around it: the window, the screen disguise, input,
// sprites, planes, menus, balloons, the scenario player, the cursor and the frame-rate overlay.
// Until each service exists, its call here does nothing (and answers as if the service were
// idle) and logs one line the first time.
#include <cstdint>

class FrameDevice;

namespace frame_service {

// The frame's view of the process-wide Direct3D application (g_D3DApplication).
FrameDevice& Direct3DFrameDevice();

// Main window.
bool MainWindowShowsFrames();  // false while minimised or hidden
bool MainWindowIsWindowed();
void PostMainWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
void SwitchDisplayMode(int fullscreen);

// Screen disguise.
bool DisguiseActive();
bool DisguiseCover();  // whether the frame is presented

// Input.
void AddInputTime(double dt);
void PollInput();  // all device kinds
// The tenth button byte (button 9) of the current pad state and of the previous one.
void GetPadButton9(uint8_t* now, uint8_t* before);

// 2D animation, planes, menus, balloons.
void AdvanceAllSprites(double dt);
void UpdatePlanes(double dt);  // the device lock is held by the caller
void UpdateOldMenus(double dt);
void UpdateMenuWidgets(double dt);
void ClearBalloonDrawMarks();
void DrawTopLevelPlanes();  // the device lock is held by the caller
void DrawUnownedSprites();
void DrawOldMenus();
void DrawMenuWidgets();  // also moves the widgets' frame number on
void DrawBalloons();
void RunToplevelDrawHooks();

// Scenario player.
bool ScriptRunning();

// Cursor and frame-rate overlay.
void SetCursorType(int type);
void DrawFrameRateOverlay();
void UpdateCursor(double dt);
void UpdateCursorGlide(double dt);
void DrawSoftwareCursor();

// The calls above that reach the layers over the frame driver (the main window, the screen
// disguise, the cursor and the frame-rate overlay). The start-up installs them; an unset call
// answers as a headless frame would: frames shown, windowed, no disguise, nothing drawn.
struct ShellLinks {
  bool (*main_window_shows_frames)() = nullptr;
  bool (*main_window_is_windowed)() = nullptr;
  void (*post_main_window_message)(uint32_t message, uintptr_t wparam, intptr_t lparam) = nullptr;
  void (*switch_display_mode)(int fullscreen) = nullptr;
  bool (*disguise_active)() = nullptr;
  bool (*disguise_cover)() = nullptr;
  void (*set_cursor_type)(int type) = nullptr;
  void (*draw_frame_rate_overlay)() = nullptr;
  void (*update_cursor)(double dt) = nullptr;
  void (*update_cursor_glide)(double dt) = nullptr;
  void (*draw_software_cursor)() = nullptr;
};
void SetShellLinks(const ShellLinks& links);

}  // namespace frame_service
