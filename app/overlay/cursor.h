#pragma once
// The game's mouse cursor: the shape the game asks for, drawn from the current cursor set's
// image through the device's hardware cursor when it can show colour cursors, otherwise as a
// textured quad that the frame draws over everything; or the system's arrow for a set without
// an image. Main thread only.
#include "platform/win/types.h"

// Shape 4 is special: passed to SetCursorType it re-applies the cursor at once without changing
// the requested shape; as a requested shape it draws the cells of shape 0. Shape 0 hides.
inline constexpr int kCursorShapeReapply = 4;

// Requested shape for the next frame; 4 after ReleaseCursor.
extern int requestedCursorShape;

void SetCursorType(int shape);
// Every frame: follows the current set, the requested shape and the animation clock. True when
// the cursor is in a usable state.
bool UpdateCursor(double dt);
// The device cursor is wanted (`show`) or not; it only shows with an image set and a visible
// shape. The device is called on a change, or always with `force`.
void ShowDeviceCursor(bool show, bool force);
// Releases the image, the hardware plane and the software texture, forgets what was applied
// and removes the system cursor.
void ReleaseCursor();
// The cursor table is not empty and the current set's image name does not begin with "*".
bool CursorImageSetActive();
// The frame's software cursor: the current cell at the mouse minus the requested shape's hot
// spot, alpha blended; nothing without the software texture or in dialog box mode.
void DrawSoftwareCursor();

// The mouse position in client coordinates, or in screen coordinates while the window is
// fullscreen on adapter 0 (where the two agree).
platform::win::POINT GameMousePosition();
// Moves the mouse to a position given as GameMousePosition gives it.
void SetGameMousePosition(int x, int y);
