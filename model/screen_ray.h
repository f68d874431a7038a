#pragma once
// The picking ray through a screen point of the current camera.
#include "platform/gfx/math/d3dx_math.h"
#include "platform/win/types.h"

// The ray through pixel (x, y), counted from the top-left corner of the screen, of the device
// layer's current world, view and projection: `origin` is the eye, `direction` (not normalised)
// reaches the far side of the pixel at view depth 1. Of `rect` (null: the back buffer) only the
// width and height count. False, with the outputs untouched, without a Direct3D application or
// when world x view cannot be inverted.
bool ScreenPointToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, int x, int y,
                      const platform::win::RECT* rect);
