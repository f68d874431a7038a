#pragma once
// An adapter is one SDL display; its full-screen modes are SDL's, sorted as Direct3D lists them.
#include <string>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"

namespace platform::gfx {

struct AdapterModes {
  int display = 0;
  std::string name;
  D3DDISPLAYMODE desktop{};
  std::vector<D3DDISPLAYMODE> modes;  // every format, ascending by format, width, height, refresh
};

// False when SDL cannot describe the display.
bool ReadAdapterModes(int display, AdapterModes* adapter);

// X8R8G8B8 for SDL formats of 24 or 32 bits, R5G6B5 for 16 bits, else D3DFMT_UNKNOWN.
D3DFORMAT DisplayFormatOf(uint32_t sdlPixelFormat);

// The display's mode right now (the desktop mode read at start when SDL cannot tell).
D3DDISPLAYMODE CurrentDisplayMode(const AdapterModes& adapter);

// The modes of one format, in list order.
std::vector<D3DDISPLAYMODE> ModesOfFormat(const AdapterModes& adapter, D3DFORMAT format);

// True when the adapter lists width x height in `format` at `refresh` (0: at any rate).
bool HasMode(const AdapterModes& adapter, D3DFORMAT format, uint32_t width, uint32_t height,
             uint32_t refresh);

}  // namespace platform::gfx
