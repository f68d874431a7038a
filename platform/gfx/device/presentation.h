#pragma once
// Checks presentation parameters the way device creation and reset check them, and fills the
// values left to the device (the window's size and the desktop format in a window, one back
// buffer).
#include "platform/win/sdl_headers.h"

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/device/display_modes.h"

namespace platform::gfx {

struct ResolvedPresentation {
  D3DPRESENT_PARAMETERS params{};
  SDL_Window* window = nullptr;
  int swapInterval = 1;
};

// D3DERR_INVALIDCALL for anything the device cannot honour; `resolved` is filled on success.
HRESULT ResolvePresentation(const AdapterModes& adapter, HWND focusWindow,
                            const D3DPRESENT_PARAMETERS& params,
                            const D3DDISPLAYMODEEX* fullscreenMode, ResolvedPresentation* resolved);

// Puts the window into the full-screen mode or back into a window; D3DERR_NOTAVAILABLE when SDL
// refuses.
HRESULT ApplyWindowMode(const ResolvedPresentation& presentation);

}  // namespace platform::gfx
