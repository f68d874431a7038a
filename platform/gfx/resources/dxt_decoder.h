#pragma once
// Decoding of the block-compressed formats DXT1 to DXT5 into RGBA bytes (red, green, blue,
// alpha; 8 bits each). DXT2 and DXT4 carry premultiplied colour, which is given as stored.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

namespace platform::gfx {

// Bytes of one 4x4 block; 0 for formats that are not block-compressed.
uint32_t DxtBlockBytes(D3DFORMAT format);

// One block into 16 pixels, row by row (64 bytes).
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* rgba);

// An image of `width` x `height` whose rows of blocks lie `pitch` bytes apart into tightly
// packed RGBA rows. Pixels of the edge blocks beyond the image are dropped.
void DecodeDxtImage(D3DFORMAT format, const uint8_t* blocks, size_t pitch, uint32_t width,
                    uint32_t height, uint8_t* rgba);

}  // namespace platform::gfx
