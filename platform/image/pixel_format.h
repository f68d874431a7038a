#pragma once
// Sizes of the pixel layouts and the conversion of rows between them and A8R8G8B8.
//
// Narrowing a channel rounds to the nearest value, q = (v x max + 127) / 255 with max = 2^bits - 1,
// which is exactly floor(v / 255 x max + 0.5), the result of converting through a normalised
// float as the D3DX loaders do; widening replicates the top bits ((v << 3) | (v >> 2) for five
// bits), so widening then narrowing gives the original value back.
#include <cstdint>

#include "platform/image/image.h"

namespace platform::image {

bool IsBlockCompressed(PixelFormat format);
// Bytes per 4x4 block for DXT formats; 0 for others.
uint32_t BlockBytes(PixelFormat format);
// Bits per pixel of the uncompressed layouts this library converts; 0 for DXT, P8 and unknown.
uint32_t BitsPerPixel(PixelFormat format);
bool HasAlpha(PixelFormat format);
// Whether rows of `format` can be converted to and from A8R8G8B8 (DXT needs the block codec).
bool IsConvertible(PixelFormat format);

// Bytes of one row (DXT: one row of blocks) and number of rows (DXT: block rows) of a level.
uint64_t RowBytes(PixelFormat format, uint32_t width);
uint32_t RowCount(PixelFormat format, uint32_t height);
uint64_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height);

// `width` pixels; `format` must be convertible.
void RowToBgra(PixelFormat format, const uint8_t* source, uint32_t width, uint8_t* bgra);
void RowFromBgra(PixelFormat format, const uint8_t* bgra, uint32_t width, uint8_t* dest);

uint8_t NarrowChannel(uint32_t value, uint32_t bits);
uint8_t WidenChannel(uint32_t value, uint32_t bits);

}  // namespace platform::image
