/*
 * Turns the presentation parameters a caller asks for into settings the device can use, then puts
 * the window into the matching mode. ResolvePresentation validates and completes a copy of the
 * parameters without touching the window; ApplyWindowMode takes its result and makes the SDL
 * calls. They must run in that order, since the second trusts the size and refresh rate it is
 * given.
 */
#include "platform/gfx/device/presentation.h"

#include <algorithm>

#include "platform/gfx/resources/format_table.h"
#include "platform/win/window_frame.h"
#include "platform/win/window_object.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kMaxBackBuffers = 3;

// Waiting for two to four refreshes is accepted only in full screen; in a window the choice is
// default, one or immediate.
bool IsInterval(uint32_t interval, bool windowed) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_IMMEDIATE:
      return true;
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_THREE:
    case D3DPRESENT_INTERVAL_FOUR:
      return !windowed;
    default:
      return false;
  }
}

// Expects a value IsInterval has let through: the default branch stands for DEFAULT and ONE, which
// both wait for one refresh.
int SwapIntervalOf(uint32_t interval) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
      return 0;
    case D3DPRESENT_INTERVAL_TWO:
      return 2;
    case D3DPRESENT_INTERVAL_THREE:
      return 3;
    case D3DPRESENT_INTERVAL_FOUR:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

HRESULT ResolvePresentation(const AdapterModes& adapter, HWND focusWindow,
                            const D3DPRESENT_PARAMETERS& params,
                            const D3DDISPLAYMODEEX* fullscreenMode,
                            ResolvedPresentation* resolved) {
  // All changes go into this copy, and `resolved` is written only at the end, so a refusal leaves
  // the caller's data untouched.
  D3DPRESENT_PARAMETERS p = params;
  HWND window = p.hDeviceWindow ? p.hDeviceWindow : focusWindow;
  if (!window || !window->sdl) return D3DERR_INVALIDCALL;
  // Relies on DISCARD, FLIP and COPY being neighbours in the enum; zero and the later FLIPEX and
  // OVERLAY effects are refused.
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
    return D3DERR_INVALIDCALL;
  }
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount > kMaxBackBuffers) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.EnableAutoDepthStencil && !HasUsage(p.AutoDepthStencilFormat, kUsageDepthStencil)) {
    return D3DERR_INVALIDCALL;
  }
  const bool windowed = p.Windowed != 0;
  if (!IsInterval(p.PresentationInterval, windowed)) return D3DERR_INVALIDCALL;

  if (windowed) {
    if (fullscreenMode || p.FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    // Each missing dimension is filled by itself: with a 1280x720 client area, 0x600 becomes
    // 1280x600. An empty client area gives 1, because a zero-sized back buffer cannot be created.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
      const platform::win::RECT client = platform::win::ClientAreaInDrawable(window->sdl);
      const int width = client.right - client.left;
      const int height = client.bottom - client.top;
      if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(std::max(width, 1));
      if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(std::max(height, 1));
    }
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = adapter.desktop.Format;
    if (!HasUsage(p.BackBufferFormat, kUsageBackBuffer)) return D3DERR_INVALIDCALL;
  } else {
    // Full screen fills in no size or format. The separate mode must repeat the parameters
    // exactly, and the adapter must offer that very combination.
    if (!fullscreenMode || fullscreenMode->Width != p.BackBufferWidth ||
        fullscreenMode->Height != p.BackBufferHeight ||
        fullscreenMode->RefreshRate != p.FullScreen_RefreshRateInHz ||
        fullscreenMode->Format != p.BackBufferFormat) {
      return D3DERR_INVALIDCALL;
    }
    if (!HasMode(adapter, p.BackBufferFormat, p.BackBufferWidth, p.BackBufferHeight,
                 p.FullScreen_RefreshRateInHz)) {
      return D3DERR_INVALIDCALL;
    }
  }
  resolved->params = p;
  resolved->window = window->sdl;
  resolved->swapInterval = SwapIntervalOf(p.PresentationInterval);
  return D3D_OK;
}

HRESULT ApplyWindowMode(const ResolvedPresentation& presentation) {
  const D3DPRESENT_PARAMETERS& p = presentation.params;
  SDL_Window* window = presentation.window;
  if (p.Windowed) {
    // SDL's desktop full-screen flag contains this bit too, so both kinds of full screen are left.
    // A window already in windowed mode is not touched.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
      if (SDL_SetWindowFullscreen(window, 0) != 0) return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
  }
  SDL_DisplayMode mode{};
  mode.w = static_cast<int>(p.BackBufferWidth);
  mode.h = static_cast<int>(p.BackBufferHeight);
  mode.refresh_rate = static_cast<int>(p.FullScreen_RefreshRateInHz);
  // The mode is set first because SDL applies the window's display mode when it enters full
  // screen.
  if (SDL_SetWindowDisplayMode(window, &mode) != 0) return D3DERR_NOTAVAILABLE;
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

}  // namespace platform::gfx
