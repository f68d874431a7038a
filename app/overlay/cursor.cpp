/*
 * Brings the visible cursor in line with the requested shape and the current set. SetCursorType
 * normally just stores a shape; UpdateCursor compares it with what was last applied, advances the
 * animation and, on a difference, passes one cell to ApplyCursorCell or sets a system cursor.
 * Applied values are recorded only after success, so a shape or set that failed still differs on
 * the next call. When the cell went into the software texture, DrawSoftwareCursor has to draw it
 * each frame.
 */
#include "app/overlay/cursor.h"

#include <cmath>

#include "app/overlay/cursor_cells.h"
#include "app/overlay/cursor_set.h"
#include "app/frame/frame_clock.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/window_services.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/win/cursor.h"
#include "platform/win/window.h"

int requestedCursorShape = 0;

namespace {

// The shape UpdateCursor last worked with: 0 while the disguise is active, whatever was requested.
// ShowDeviceCursor relies on it between updates.
int shapeInEffect = 0;
// The reapply value doubles as "nothing applied", because the early return in UpdateCursor never
// accepts it.
int appliedShape = kCursorShapeReapply;
int appliedSet = -1;  // none
double animationClock = 0.0;
int currentFrame = 0;
bool deviceCursorWanted = true;
bool deviceCursorShown = false;
// Set 0 is where a failed image load falls back to; when its own image fails, trying again
// every frame would only fill the log.
bool setZeroImageFailed = false;

IDirect3DDevice9Ex* Device() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

bool MouseOutsideWindow() {
  platform::win::RECT rect;
  // If the rectangle cannot be read, the mouse counts as inside and the update goes on.
  if (!platform::win::GetWindowRect(mainWindow, &rect)) return false;
  platform::win::POINT mouse;
  platform::win::GetCursorPos(&mouse);
  return mouse.x < rect.left || mouse.x >= rect.right || mouse.y < rect.top || mouse.y >= rect.bottom;
}

// The row of cells a shape draws; shapes outside the table's 16 draw row 0.
int RowOfShape(int shape) {
  // Shape 4 lies within the table's range, so it needs a test of its own to reach row 0.
  if (shape == kCursorShapeReapply || shape < 0 || shape >= kCursorShapeCount) return 0;
  return shape;
}

int AnimationFrame(double clock, double seconds, int frames) {
  const double step = std::trunc(clock / seconds);
  return static_cast<int>(std::fmod(step, frames));
}

// Advances the animation clock; true when the frame shown changes.
bool AdvanceAnimation(const CursorRecord& record, int row, double dt) {
  const CursorRecord::Animation& animation = record.animations[static_cast<size_t>(row)];
  // A still shape keeps cell 0 while the clock runs on. All shapes share that clock, so an
  // animated one chosen later may start in mid-cycle.
  if (animation.frames < 2 || animation.milliseconds <= 0) {
    animationClock += dt;
    currentFrame = 0;
    return false;
  }
  const double seconds = animation.milliseconds / 1000.0;
  // Both frames use the same row's timing, so a change of shape is not reported here; UpdateCursor
  // finds it by comparing shapes.
  const int old = AnimationFrame(animationClock, seconds, animation.frames);
  animationClock += dt;
  currentFrame = AnimationFrame(animationClock, seconds, animation.frames);
  return currentFrame != old;
}

void ApplyDeviceCursorState(bool show, bool force) {
  if (show == deviceCursorShown && !force) return;
  deviceCursorShown = show;
  if (IDirect3DDevice9Ex* device = Device()) device->ShowCursor(show ? 1 : 0);
}

bool DeviceCursorVisible() {
  return CursorImageSetActive() && shapeInEffect != 0 && deviceCursorWanted;
}

}  // namespace

void SetCursorType(int shape) {
  if (shape != kCursorShapeReapply) {
    requestedCursorShape = shape;
    return;
  }
  // Forgetting the applied shape defeats the early return, and a dt of 0 leaves the animation
  // where it is.
  appliedShape = kCursorShapeReapply;
  UpdateCursor(0.0);
}

bool UpdateCursor(double dt) {
  // Outside the window nothing is touched, not even the clock; a new shape or set waits until the
  // mouse returns.
  if (isWindowed != 0 && MouseOutsideWindow()) return false;
  if (appliedSet != CursorImage) {
    // ReleaseCursor overwrites the requested shape with 4, so the game's request is carried across
    // the change of set.
    const int requested = requestedCursorShape;
    ReleaseCursor();
    requestedCursorShape = requested;
  }
  const int shape = Services().disguise->active() ? 0 : requestedCursorShape;
  shapeInEffect = shape;
  const int row = RowOfShape(shape);
  const CursorRecord* record = CurrentCursorRecord();
  const bool imageSet = record != nullptr && !record->UsesSystemCursor();
  const bool frameChanged = imageSet && AdvanceAnimation(*record, row, dt);

  if (appliedSet == CursorImage && appliedShape != kCursorShapeReapply && appliedShape == shape &&
      !frameChanged) {
    return true;
  }

  if (!imageSet) {
    const bool hidden = shape == 0 || shape == kCursorShapeReapply;
    platform::win::SetCursor(hidden ? platform::win::SystemCursor::None : platform::win::SystemCursor::Arrow);
  } else {
    if (Device() == nullptr) return false;
    // CursorImage stays 0 after a failed fallback, so this stops the load from being repeated each
    // frame.
    if (CursorImage == 0 && setZeroImageFailed) return false;
    switch (ApplyCursorCell(*record, row, currentFrame, CanUseHardwareCursor())) {
      case CursorCellResult::kApplied:
        break;
      case CursorCellResult::kNoDevice:
        return false;
      case CursorCellResult::kImageMissing:
        if (CursorImage == 0) setZeroImageFailed = true;
        // The next call sees a set that differs from the applied one, releases the old resources
        // and loads set 0.
        CursorImage = 0;
        return false;
      case CursorCellResult::kFailed:
        // This also drops a half-built plane or texture, which a later attempt would otherwise
        // reuse.
        ReleaseCursor();
        return false;
    }
  }

  appliedShape = shape;
  appliedSet = CursorImage;
  ApplyDeviceCursorState(DeviceCursorVisible(), false);
  return true;
}

void ShowDeviceCursor(bool show, bool force) {
  deviceCursorWanted = show;
  ApplyDeviceCursorState(DeviceCursorVisible(), force);
}

void ReleaseCursor() {
  ReleaseCursorCells();
  requestedCursorShape = kCursorShapeReapply;
  appliedShape = kCursorShapeReapply;
  appliedSet = -1;
  animationClock = 0.0;
  currentFrame = 0;
  // Only the record is cleared, without a call to the device, so the next visible state reaches
  // ShowCursor again.
  deviceCursorShown = false;
  platform::win::SetCursor(platform::win::SystemCursor::None);
}

bool CursorImageSetActive() {
  const CursorRecord* record = CurrentCursorRecord();
  return record != nullptr && !record->UsesSystemCursor();
}

platform::win::POINT GameMousePosition() {
  platform::win::POINT mouse;
  platform::win::GetCursorPos(&mouse);
  if (!UseScreenCoordinates()) platform::win::ScreenToClient(mainWindow, &mouse);
  return mouse;
}

void SetGameMousePosition(int x, int y) {
  platform::win::POINT at{x, y};
  if (!UseScreenCoordinates()) platform::win::ClientToScreen(mainWindow, &at);
  platform::win::SetCursorPos(at.x, at.y);
}

void DrawSoftwareCursor() {
  D3DTexture* texture = SoftwareCursorTexture();
  IDirect3DDevice9Ex* device = Device();
  if (texture == nullptr || device == nullptr || dialogBoxMode != 0) return;
  const platform::win::POINT mouse = GameMousePosition();
  if (mouse.x < 0 || mouse.y < 0) return;
  const CursorRecord* record = CurrentCursorRecord();
  if (record == nullptr) return;
  const CursorRecord::HotSpot& hot = record->hotSpots[static_cast<size_t>(RowOfShape(requestedCursorShape))];
  // The hot spot must land on the mouse: at x 100 with hot.x 3, the quad starts at 97.
  const float left = static_cast<float>(mouse.x - hot.x);
  const float top = static_cast<float>(mouse.y - hot.y);
  const float rect[4] = {left, top, left + static_cast<float>(texture->texWidth),
                         top + static_cast<float>(texture->texHeight)};
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  texture->Draw(rect, nullptr, 0xFFFFFFFF, 0.0f);
}
