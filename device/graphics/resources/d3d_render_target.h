#pragma once
// Drawing into a texture or back into the back buffer.
#include "platform/gfx/d3d9/hresult.h"

class D3DTexture;

// Makes level 0 of `target`'s texture (null: the back buffer) render target 0, then reads the
// device's viewport, which the change reset to the whole target, into the application's
// viewport whatever the result. E_FAIL without a device; failures are logged.
HRESULT D3D_SetRenderTarget(D3DTexture* target);
