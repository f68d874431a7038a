#pragma once
// The working form of the D3DX image helpers: a rectangle of A8R8G8B8 pixels, read from and
// written to memory of any format the helpers convert, colour-keyed and scaled with a filter.
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/image/image.h"

namespace platform::gfx {

struct BgraPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;  // width x 4 per row, top to bottom

  uint8_t* Row(uint32_t y) { return bytes.data() + size_t{width} * 4 * y; }
  const uint8_t* Row(uint32_t y) const { return bytes.data() + size_t{width} * 4 * y; }
};

// Memory in some format: `bits` points at pixel (0, 0) (for DXT at block (0, 0)).
struct PixelMemory {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  const uint8_t* bits = nullptr;
  uint32_t pitch = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

inline platform::image::PixelFormat ImageFormat(D3DFORMAT format) {
  return static_cast<platform::image::PixelFormat>(format);
}

// Formats the helpers read and write: the image library's uncompressed layouts and DXT1-5.
bool IsKnownFormat(D3DFORMAT format);

// The pixels (left, top) to (right, bottom) of `memory` (inside it; checked by the caller).
BgraPixels ReadPixels(const PixelMemory& memory, uint32_t left, uint32_t top, uint32_t right,
                      uint32_t bottom);
// Writes all of `pixels` at `bits` (pixel (0, 0), or for DXT block (0, 0), of the rectangle).
void WritePixels(const BgraPixels& pixels, D3DFORMAT format, uint8_t* bits, uint32_t pitch);

void ApplyColorKey(BgraPixels& pixels, D3DCOLOR colorKey);

// `filter` is a D3DX filter with its flags; the filter kind must be NONE to BOX.
BgraPixels Resample(const BgraPixels& source, uint32_t width, uint32_t height, uint32_t filter);

}  // namespace platform::gfx
