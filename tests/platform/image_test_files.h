/*
 * Assembles image files by appending little-endian fields to a byte vector, so the order of the
 * calls in a builder is the layout of the file. MakeBmp patches its size and pixel offset once
 * they are known, while MakeTga and MakeDds copy the caller's pixel data unchanged. The builders
 * do not check that sizes, bit counts and data agree, so the caller must supply matching values.
 * The functions are inline so that several test sources can include them.
 */
#pragma once
// Small BMP, TGA and DDS files built in memory for the image tests, and a way to compare decoded
// pixels with a list of 0xAARRGGBB colours (top row first).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/image/image.h"

namespace image_test {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits, low byte first, and drops the rest: 0x1234 becomes 34 12. A negative
// height cast to unsigned thus keeps its two's complement form.
inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
// Overwrites four bytes that must already exist; the index is not checked.
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The defaults describe a bottom-up 24-bit picture of 3 x 2 pixels but contain no pixel data.
// MakeBmp writes rows first and raw after them, so a test normally fills just one of the two.
struct BmpLayout {
  int32_t width = 3;
  int32_t height = 2;  // negative: top-down
  uint32_t bits = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // written after a 40-byte header, or inside a larger one
  std::vector<Bytes> rows;        // in file order, unpadded (padded to 4 bytes here)
  Bytes raw;                      // pixel data as is (run-length data)
};

inline Bytes MakeBmp(const BmpLayout& layout) {
  Bytes b = {'B', 'M'};
  Put32(b, 0);  // file size, patched below
  Put32(b, 0);
  Put32(b, 0);  // pixel offset, patched below
  Put32(b, layout.headerSize);
  // The 12-byte header has 16-bit sizes and no compression field, so compression and masks are
  // ignored here.
  if (layout.headerSize == 12) {
    Put16(b, static_cast<uint32_t>(layout.width));
    Put16(b, static_cast<uint32_t>(layout.height));
    Put16(b, 1);
    Put16(b, layout.bits);
  } else {
    Put32(b, static_cast<uint32_t>(layout.width));
    Put32(b, static_cast<uint32_t>(layout.height));
    Put16(b, 1);
    Put16(b, layout.bits);
    Put32(b, layout.compression);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, layout.bits <= 8 ? static_cast<uint32_t>(layout.palette.size()) : 0);
    Put32(b, 0);
    if (layout.headerSize > 40) {
      // Words past the given masks become zero. A 108-byte header has 17 words after the first 40
      // bytes, so four masks leave 13 zeros.
      for (uint32_t i = 0; i < (layout.headerSize - 40) / 4; ++i)
        Put32(b, i < layout.masks.size() ? layout.masks[i] : 0);
    } else {
      for (uint32_t mask : layout.masks) Put32(b, mask);
    }
  }
  // Entries are stored blue, green, red, with a fourth zero byte except after the 12-byte header,
  // where they take three bytes.
  for (uint32_t colour : layout.palette) {
    b.push_back(static_cast<uint8_t>(colour));
    b.push_back(static_cast<uint8_t>(colour >> 8));
    b.push_back(static_cast<uint8_t>(colour >> 16));
    if (layout.headerSize != 12) b.push_back(0);
  }
  const size_t start = b.size();
  Set32(b, 10, static_cast<uint32_t>(start));
  for (const Bytes& row : layout.rows) {
    // Padding counts from the start of the pixels, not of the file, because start itself need not
    // be a multiple of 4: it is 54 for a plain 40-byte header. A 9-byte row grows to 12.
    b.insert(b.end(), row.begin(), row.end());
    while ((b.size() - start) % 4 != 0) b.push_back(0);
  }
  b.insert(b.end(), layout.raw.begin(), layout.raw.end());
  Set32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// The header takes 18 bytes and declares no colour map. The idLength filler bytes follow it, so a
// reader must skip them to find the pixels.
inline Bytes MakeTga(uint32_t type, uint32_t bits, uint32_t descriptor, uint32_t width,
                     uint32_t height, const Bytes& data, uint32_t idLength = 0) {
  Bytes b = {static_cast<uint8_t>(idLength), 0, static_cast<uint8_t>(type)};
  Put16(b, 0);
  Put16(b, 0);
  b.push_back(0);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, width);
  Put16(b, height);
  b.push_back(static_cast<uint8_t>(bits));
  b.push_back(static_cast<uint8_t>(descriptor));
  for (uint32_t i = 0; i < idLength; ++i) b.push_back('i');
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A format is described either by fourCc or by bits and masks, as flags tells. The masks go red,
// green, blue, alpha.
struct DdsPixelFormat {
  uint32_t flags;
  uint32_t fourCc;
  uint32_t bits;
  uint32_t masks[4];
};

// Data begins at byte 128, after the 4-byte magic and the 124-byte header. Height comes before
// width, and the mip-count flag 0x20000 is set only for more than one mip.
inline Bytes MakeDds(const DdsPixelFormat& pf, uint32_t width, uint32_t height, uint32_t mips,
                     uint32_t caps2, const Bytes& data) {
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007 | (mips > 1 ? 0x20000 : 0));
  Put32(b, height);
  Put32(b, width);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, mips);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  Put32(b, pf.flags);
  Put32(b, pf.fourCc);
  Put32(b, pf.bits);
  for (uint32_t mask : pf.masks) Put32(b, mask);
  Put32(b, 0x1000);
  Put32(b, caps2);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Level 0 of face 0 as 0xAARRGGBB values, top row first.
inline std::vector<uint32_t> Colours(const platform::image::Image& image) {
  // Expects four bytes per pixel. Rows are found through the pitch, so padded levels work too, and
  // an image without levels throws from at().
  std::vector<uint32_t> out;
  const platform::image::ImageLevel& level = image.levels.at(0);
  for (uint32_t y = 0; y < level.height; ++y) {
    for (uint32_t x = 0; x < level.width; ++x) {
      uint32_t v;
      std::memcpy(&v, level.bytes.data() + size_t{level.pitch} * y + size_t{x} * 4, 4);
      out.push_back(v);
    }
  }
  return out;
}

}  // namespace image_test
