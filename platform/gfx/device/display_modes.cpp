/*
 * Reads a display's modes from SDL and answers questions about them in Direct3D terms.
 * ReadAdapterModes does the work once, translating, filtering, sorting and removing duplicates;
 * ModesOfFormat and HasMode then only search the list it left. CurrentDisplayMode asks SDL again
 * on each call, and falls back on the stored desktop mode.
 */
#include "platform/gfx/device/display_modes.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace platform::gfx {
namespace {

// Sorting and duplicate removal share this key, so equal modes are sure to be neighbours when
// std::unique runs.
auto SortKey(const D3DDISPLAYMODE& mode) {
  return std::make_tuple(mode.Format, mode.Width, mode.Height, mode.RefreshRate);
}

D3DDISPLAYMODE ToD3D(const SDL_DisplayMode& mode, D3DFORMAT format) {
  return D3DDISPLAYMODE{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                        static_cast<uint32_t>(std::max(mode.refresh_rate, 0)), format};
}

}  // namespace

// SDL counts only the bits in use, so a 32-bit pixel with an unused byte arrives as 24. A 15-bit
// format matches neither case and is unknown.
D3DFORMAT DisplayFormatOf(uint32_t sdlPixelFormat) {
  const int bits = SDL_BITSPERPIXEL(sdlPixelFormat);
  if (bits >= 24) return D3DFMT_X8R8G8B8;
  if (bits == 16) return D3DFMT_R5G6B5;
  return D3DFMT_UNKNOWN;
}

bool ReadAdapterModes(int display, AdapterModes* adapter) {
  SDL_DisplayMode desktop;
  // Failing here leaves the caller's adapter untouched, as nothing has been written to it yet.
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
    return false;
  }
  adapter->display = display;
  const char* name = SDL_GetDisplayName(display);
  // SDL may return null for the name, which std::string must not be given.
  adapter->name = name ? name : "";
  // A display that does not name its format is taken to be 32-bit.
  D3DFORMAT desktopFormat = DisplayFormatOf(desktop.format);
  if (desktopFormat == D3DFMT_UNKNOWN) desktopFormat = D3DFMT_X8R8G8B8;
  adapter->desktop = ToD3D(desktop, desktopFormat);

  adapter->modes.clear();
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
    // A mode without a format borrows the desktop's, while one that names a format with no
    // Direct3D match is dropped below.
    const D3DFORMAT format =
        mode.format == SDL_PIXELFORMAT_UNKNOWN ? desktopFormat : DisplayFormatOf(mode.format);
    if (format == D3DFMT_UNKNOWN) continue;
    adapter->modes.push_back(ToD3D(mode, format));
  }
  // Some drivers list no usable mode; the desktop's own mode can always be set.
  if (!HasMode(*adapter, desktopFormat, adapter->desktop.Width, adapter->desktop.Height, 0)) {
    // The check above passes 0 for the rate, so a listed mode of the desktop's size and format at
    // another rate is enough to keep this one out.
    adapter->modes.push_back(adapter->desktop);
  }
  // The order must be set before std::unique, which removes only adjacent duplicates.
  std::sort(
      adapter->modes.begin(), adapter->modes.end(),
      [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return SortKey(a) < SortKey(b); });
  adapter->modes.erase(std::unique(adapter->modes.begin(), adapter->modes.end(),
                                   [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
                                     return SortKey(a) == SortKey(b);
                                   }),
                       adapter->modes.end());
  return true;
}

D3DDISPLAYMODE CurrentDisplayMode(const AdapterModes& adapter) {
  SDL_DisplayMode current;
  if (SDL_GetCurrentDisplayMode(adapter.display, &current) != 0 || current.w <= 0 ||
      current.h <= 0) {
    return adapter.desktop;
  }
  const D3DFORMAT format = DisplayFormatOf(current.format);
  // A size SDL did report is kept even when its format is not recognised; only the format comes
  // from the desktop.
  return ToD3D(current, format == D3DFMT_UNKNOWN ? adapter.desktop.Format : format);
}

std::vector<D3DDISPLAYMODE> ModesOfFormat(const AdapterModes& adapter, D3DFORMAT format) {
  std::vector<D3DDISPLAYMODE> result;
  for (const D3DDISPLAYMODE& mode : adapter.modes) {
    if (mode.Format == format) result.push_back(mode);
  }
  return result;
}

bool HasMode(const AdapterModes& adapter, D3DFORMAT format, uint32_t width, uint32_t height,
             uint32_t refresh) {
  return std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& m) {
    return m.Format == format && m.Width == width && m.Height == height &&
           (refresh == 0 || m.RefreshRate == refresh);
  });
}

}  // namespace platform::gfx
