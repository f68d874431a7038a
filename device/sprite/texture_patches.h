#pragma once
// Difference pictures painted into part of a texture: at once from a file, or kept as bytes
// with the texture (its preloaded patches, numbered from 0) and painted later.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/win/types.h"

class D3DTexture;

// Paints the picture file into level 0 with its top-left corner at (x, y), unfiltered; the
// bytes come through the image cache unless it is off or bypassed. Under the device lock.
HRESULT PatchTextureFromFile(D3DTexture* texture, const char* path, int32_t x, int32_t y);
// Keeps the file's bytes and its rectangle at (x, y) in the texture's patch list; nothing is
// kept when the file cannot be read.
HRESULT PreloadTexturePatch(D3DTexture* texture, const char* path, int32_t x, int32_t y);
// Paints picture bytes into level 0 at `rect`, unfiltered, under the device lock.
HRESULT ApplyTexturePatch(D3DTexture* texture, const void* bytes, uint32_t size, const platform::win::RECT& rect);
// The number of preloaded patches of the texture (0 for none).
int32_t PreloadedPatchCount(const D3DTexture* texture);

// Managed textures live in one place here, so there is nothing to evict before a patch.
inline void EvictManagedResources() {}
