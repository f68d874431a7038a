#pragma once
// DXT1-5 blocks to and from A8R8G8B8 pixels, for conversions between a block-compressed layout
// and the others (a texture of the same DXT format takes blocks unchanged).
#include <cstdint>

#include "platform/image/image.h"

namespace platform::image {

// `width` x `height` pixels from rows of blocks `blockPitch` bytes apart. DXT2 and DXT4 are
// read like DXT3 and DXT5 (their colours stay premultiplied).
void DecodeDxt(PixelFormat format, const uint8_t* blocks, uint32_t blockPitch, uint32_t width,
               uint32_t height, uint8_t* bgra, uint32_t bgraPitch);

// The reverse: each block's colours are fitted between the darkest and brightest of its
// pixels; DXT1 keeps one-bit alpha (pixels with alpha below 128 become transparent black).
void EncodeDxt(PixelFormat format, const uint8_t* bgra, uint32_t bgraPitch, uint32_t width,
               uint32_t height, uint8_t* blocks, uint32_t blockPitch);

}  // namespace platform::image
