#pragma once
// The format an effect creates the texture of an image file in: the image's own format, moved
// to one the back buffer's colour depth draws well.
#include "platform/gfx/d3d9/d3d9_types.h"

// The image's format as the back buffer of format `backBuffer` takes it; 0 stays 0.
D3DFORMAT MapEffectTextureFormat(D3DFORMAT image, D3DFORMAT backBuffer);

// Reads the image's header (the first 2048 bytes, else the whole file) for its format and maps
// it by the current back buffer; 0 when the file cannot be read or is no image.
D3DFORMAT SelectTextureFormat(const char* name);
