/*
 * Converts rectangles of pixel memory to and from a working buffer of four bytes per pixel, and
 * colour-keys and scales that buffer. The path a load takes is ReadPixels, ApplyColorKey,
 * Resample, WritePixels, and the functions share no state. Resample picks one of four scalers, and
 * each of them fills a new buffer and leaves its source as it was. Formats, rectangles and sizes
 * are taken as given here, so IsKnownFormat and the bounds checks belong before the first read.
 */
#include "platform/gfx/d3dx/d3dx_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/image/dxt_blocks.h"
#include "platform/image/pixel_format.h"

namespace platform::gfx {
namespace {

using platform::image::PixelFormat;

// Brings a sample index that fell off the edge back into 0 to n - 1, by wrapping or by mirroring;
// n must not be 0. With n = 4, index -1 wraps to 3 but mirrors to 0, and index 4 wraps to 0 but
// mirrors to 3, so mirroring repeats the edge pixel.
uint32_t Address(int64_t i, uint32_t n, bool mirror) {
  const int64_t size = n;
  if (mirror) {
    int64_t m = i % (2 * size);
    // The C++ remainder keeps the sign of the dividend, so -1 % 8 is -1 and has to be lifted into
    // range before the cast.
    if (m < 0) m += 2 * size;
    return static_cast<uint32_t>(m < size ? m : 2 * size - 1 - m);
  }
  int64_t m = i % size;
  if (m < 0) m += size;
  return static_cast<uint32_t>(m);
}

// Clamps before the cast because converting an out-of-range float to an integer is undefined.
// Adding 0.5 rounds to nearest: 99.6 becomes 100.
uint8_t Round(float value) {
  if (value <= 0.0f) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value + 0.5f);
}

// Copies the top left part both sizes share. A larger target keeps zeros, which is transparent
// black, to the right and below; a smaller one crops.
BgraPixels Unscaled(const BgraPixels& source, uint32_t width, uint32_t height) {
  BgraPixels out{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 0)};
  const uint32_t w = std::min(width, source.width);
  for (uint32_t y = 0; y < std::min(height, source.height); ++y)
    std::memcpy(out.Row(y), source.Row(y), size_t{w} * 4);
  return out;
}

BgraPixels Point(const BgraPixels& source, uint32_t width, uint32_t height) {
  BgraPixels out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    // Takes the source row under the centre of the target row, in integers: from 4 rows to 2, y =
    // 0 gives 1 * 4 / 4 = 1 and y = 1 gives 3 * 4 / 4 = 3. As 2y + 1 is less than twice the
    // height, the result stays inside the source, and 64 bits keep the product from overflowing.
    const uint32_t sy = static_cast<uint32_t>((uint64_t{y} * 2 + 1) * source.height / (uint64_t{height} * 2));
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t sx = static_cast<uint32_t>((uint64_t{x} * 2 + 1) * source.width / (uint64_t{width} * 2));
      std::memcpy(out.Row(y) + size_t{x} * 4, source.Row(sy) + size_t{sx} * 4, 4);
    }
  }
  return out;
}

// Sample positions are pixel centres: dest x looks at source x' = (x + 0.5) x scale - 0.5.
BgraPixels Linear(const BgraPixels& source, uint32_t width, uint32_t height, bool mirrorU,
                  bool mirrorV) {
  BgraPixels out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  const float scaleX = static_cast<float>(source.width) / static_cast<float>(width);
  const float scaleY = static_cast<float>(source.height) / static_cast<float>(height);
  for (uint32_t y = 0; y < height; ++y) {
    // From 2 rows to 4 the scale is 0.5, so y = 0 gives v = -0.25: floor -1 and fy 0.75. Row -1
    // then counts a quarter, which is the last row when wrapping and row 0 when mirroring.
    const float v = (static_cast<float>(y) + 0.5f) * scaleY - 0.5f;
    const float vFloor = std::floor(v);
    const float fy = v - vFloor;
    const uint32_t y0 = Address(static_cast<int64_t>(vFloor), source.height, mirrorV);
    const uint32_t y1 = Address(static_cast<int64_t>(vFloor) + 1, source.height, mirrorV);
    for (uint32_t x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) * scaleX - 0.5f;
      const float uFloor = std::floor(u);
      const float fx = u - uFloor;
      const uint32_t x0 = Address(static_cast<int64_t>(uFloor), source.width, mirrorU);
      const uint32_t x1 = Address(static_cast<int64_t>(uFloor) + 1, source.width, mirrorU);
      const uint8_t* a = source.Row(y0) + size_t{x0} * 4;
      const uint8_t* b = source.Row(y0) + size_t{x1} * 4;
      const uint8_t* c = source.Row(y1) + size_t{x0} * 4;
      const uint8_t* d = source.Row(y1) + size_t{x1} * 4;
      uint8_t* o = out.Row(y) + size_t{x} * 4;
      for (int k = 0; k < 4; ++k) {
        const float top = static_cast<float>(a[k]) * (1.0f - fx) + static_cast<float>(b[k]) * fx;
        const float bottom = static_cast<float>(c[k]) * (1.0f - fx) + static_cast<float>(d[k]) * fx;
        o[k] = Round(top * (1.0f - fy) + bottom * fy);
      }
    }
  }
  return out;
}

// The share one source pixel has in one target pixel. The weights for a target pixel add up to 1,
// apart from rounding.
struct Tap {
  uint32_t index;
  float weight;
};

// Each dest pixel covers [x, x + 1) x scale of the source; every source pixel counts by how
// much of it lies inside, and the sum is divided by the covered length.
std::vector<std::vector<Tap>> BoxTaps(uint32_t sourceSize, uint32_t destSize) {
  std::vector<std::vector<Tap>> taps(destSize);
  const double scale = static_cast<double>(sourceSize) / destSize;
  for (uint32_t x = 0; x < destSize; ++x) {
    const double start = x * scale;
    const double end = (x + 1) * scale;
    // From 3 pixels to 2 the scale is 1.5: target 0 covers 0 to 1.5 and takes pixel 0 with weight
    // 2/3 and pixel 1 with 1/3. The test against sourceSize holds the index inside even if
    // rounding pushes `end` slightly past the last pixel.
    for (uint32_t s = static_cast<uint32_t>(start); s < sourceSize && s < end; ++s) {
      const double overlap = std::min<double>(end, s + 1) - std::max<double>(start, s);
      if (overlap > 0) taps[x].push_back({s, static_cast<float>(overlap / scale)});
    }
  }
  return taps;
}

// Scales in two passes, across and then down. The middle buffer has the target's width and the
// source's height and stays in floats, so values are rounded once, at the end.
BgraPixels Box(const BgraPixels& source, uint32_t width, uint32_t height) {
  const auto across = BoxTaps(source.width, width);
  const auto down = BoxTaps(source.height, height);
  std::vector<float> middle(size_t{width} * source.height * 4, 0.0f);
  for (uint32_t y = 0; y < source.height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float* m = &middle[(size_t{y} * width + x) * 4];
      for (const Tap& tap : across[x]) {
        const uint8_t* s = source.Row(y) + size_t{tap.index} * 4;
        for (int k = 0; k < 4; ++k) m[k] += static_cast<float>(s[k]) * tap.weight;
      }
    }
  }
  BgraPixels out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float sum[4] = {};
      for (const Tap& tap : down[y]) {
        const float* m = &middle[(size_t{tap.index} * width + x) * 4];
        for (int k = 0; k < 4; ++k) sum[k] += m[k] * tap.weight;
      }
      uint8_t* o = out.Row(y) + size_t{x} * 4;
      for (int k = 0; k < 4; ++k) o[k] = Round(sum[k]);
    }
  }
  return out;
}

}  // namespace

bool IsKnownFormat(D3DFORMAT format) {
  const PixelFormat layout = ImageFormat(format);
  return platform::image::IsConvertible(layout) || platform::image::IsBlockCompressed(layout);
}

BgraPixels ReadPixels(const PixelMemory& memory, uint32_t left, uint32_t top, uint32_t right,
                      uint32_t bottom) {
  const PixelFormat layout = ImageFormat(memory.format);
  BgraPixels out{right - left, bottom - top, {}};
  out.bytes.resize(size_t{out.width} * out.height * 4);
  if (platform::image::IsBlockCompressed(layout)) {
    // The rectangle is widened to whole blocks, decoded, then cut out. For left 5 and right 10, bx
    // is 1 and blocksWide is 13 / 4 - 1 = 2, so pixels 4 to 11 are decoded and the copy starts at
    // column 1.
    const uint32_t bx = left / 4, by = top / 4;
    const uint32_t blocksWide = (right + 3) / 4 - bx, blocksHigh = (bottom + 3) / 4 - by;
    BgraPixels whole{blocksWide * 4, blocksHigh * 4, {}};
    whole.bytes.resize(size_t{whole.width} * whole.height * 4);
    // For DXT the pitch spans one row of blocks, so it is multiplied by the block row and not by
    // `top`.
    const uint8_t* first = memory.bits + size_t{memory.pitch} * by + size_t{bx} * platform::image::BlockBytes(layout);
    platform::image::DecodeDxt(layout, first, memory.pitch, whole.width, whole.height,
                               whole.bytes.data(), whole.width * 4);
    for (uint32_t y = 0; y < out.height; ++y)
      std::memcpy(out.Row(y), whole.Row(top - by * 4 + y) + size_t{left - bx * 4} * 4, size_t{out.width} * 4);
    return out;
  }
  const uint32_t bytesPerPixel = platform::image::BitsPerPixel(layout) / 8;
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = memory.bits + size_t{memory.pitch} * (top + y) + size_t{left} * bytesPerPixel;
    platform::image::RowToBgra(layout, row, out.width, out.Row(y));
  }
  return out;
}

void WritePixels(const BgraPixels& pixels, D3DFORMAT format, uint8_t* bits, uint32_t pitch) {
  const PixelFormat layout = ImageFormat(format);
  if (platform::image::IsBlockCompressed(layout)) {
    platform::image::EncodeDxt(layout, pixels.bytes.data(), pixels.width * 4, pixels.width,
                               pixels.height, bits, pitch);
    return;
  }
  for (uint32_t y = 0; y < pixels.height; ++y)
    platform::image::RowFromBgra(layout, pixels.Row(y), pixels.width, bits + size_t{pitch} * y);
}

// The match covers all 32 bits, alpha included: key 0xFF00FF00 leaves a pixel of 0x8000FF00 alone.
// Key 0 switches keying off.
void ApplyColorKey(BgraPixels& pixels, D3DCOLOR colorKey) {
  if (colorKey == 0) return;
  for (size_t i = 0; i < pixels.bytes.size(); i += 4) {
    uint32_t value;
    std::memcpy(&value, &pixels.bytes[i], 4);
    if (value == colorKey) std::memset(&pixels.bytes[i], 0, 4);
  }
}

// The low byte of the filter is its kind and the higher bits are flags. NONE is tested first,
// since it never scales; an equal size then returns a plain copy for the other kinds. The mirror
// flags matter to Linear alone, where samples can fall outside the source.
BgraPixels Resample(const BgraPixels& source, uint32_t width, uint32_t height, uint32_t filter) {
  const uint32_t kind = filter & 0xFF;
  if (kind == D3DX_FILTER_NONE) return Unscaled(source, width, height);
  if (width == source.width && height == source.height) return source;
  switch (kind) {
    case D3DX_FILTER_POINT: return Point(source, width, height);
    case D3DX_FILTER_LINEAR:
      return Linear(source, width, height, filter & D3DX_FILTER_MIRROR_U, filter & D3DX_FILTER_MIRROR_V);
    default: return Box(source, width, height);
  }
}

}  // namespace platform::gfx
