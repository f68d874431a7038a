/*
 * Forwards the main window's cursor, overlay and screenshot requests to the free functions that do
 * the work; the cursor move alone talks to the Direct3D device here.
 */
#include "app/overlay/cursor_service.h"

#include "app/overlay/cursor.h"
#include "app/overlay/frame_rate_overlay.h"
#include "app/overlay/screenshot.h"
#include "app/settings/settings.h"
#include "device/graphics/application/d3d_application.h"

bool OverlayCursorService::image_set_active() { return CursorImageSetActive(); }
bool OverlayCursorService::hardware_cursor_usable() { return CanUseHardwareCursor(); }
void OverlayCursorService::show_device_cursor(bool show, bool force) { ShowDeviceCursor(show, force); }
void OverlayCursorService::move_device_cursor(int x, int y) {
  // Without a device the move is dropped silently.
  if (g_D3DApplication != nullptr && g_D3DApplication->device) {
    g_D3DApplication->device->SetCursorPosition(x, y, D3DCURSOR_IMMEDIATE_UPDATE);
  }
}
void OverlayCursorService::toggle_frame_rate_overlay() { ToggleFrameRateOverlay(); }
bool OverlayCursorService::save_screenshot(std::wstring* path) {
  // A null `path` gives false before anything is captured.
  return path != nullptr && SaveScreenshot(*path);
}
