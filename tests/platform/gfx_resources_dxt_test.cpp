// Block-compressed decoding: known blocks give known pixels, in both DXT1 modes and both
// interpolated-alpha modes, with premultiplied DXT2/DXT4 kept as stored.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/resources/dxt_decoder.h"

namespace {

using platform::gfx::DecodeDxtBlock;
using platform::gfx::DecodeDxtImage;
using Rgba = std::array<uint8_t, 4>;

Rgba Pixel(const uint8_t* rgba, int index) {
  return Rgba{rgba[index * 4], rgba[index * 4 + 1], rgba[index * 4 + 2], rgba[index * 4 + 3]};
}

struct BlockCase {
  const char* what;
  D3DFORMAT format;
  std::vector<uint8_t> block;
  std::vector<std::pair<int, Rgba>> pixels;  // pixel index, expected red, green, blue, alpha
};

TEST(GfxDxtDecoder, KnownBlocksDecodeToKnownPixels) {
  const BlockCase cases[] = {
      // Red (0xF800) above blue (0x001F): four colours, thirds rounded to nearest.
      {"DXT1 four colours",
       D3DFMT_DXT1,
       {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00},
       {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}, {2, {170, 0, 85, 255}},
        {3, {85, 0, 170, 255}}, {4, {255, 0, 0, 255}}}},
      // Blue not above red: three colours, the midpoint, and transparent black.
      {"DXT1 three colours",
       D3DFMT_DXT1,
       {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00},
       {{0, {0, 0, 255, 255}}, {1, {255, 0, 0, 255}}, {2, {128, 0, 128, 255}},
        {3, {0, 0, 0, 0}}}},
      // Equal end points select the three-colour mode too.
      {"DXT1 equal end points",
       D3DFMT_DXT1,
       {0x10, 0x84, 0x10, 0x84, 0xC0, 0x00, 0x00, 0x00},
       {{0, {132, 130, 132, 255}}, {3, {0, 0, 0, 0}}}},
      // Explicit alpha: nibbles 0, 15, 8, 1 for pixels 0 to 3; colours always four-colour mode
      // even with the end points in three-colour order.
      {"DXT3",
       D3DFMT_DXT3,
       {0xF0, 0x18, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {{0, {0, 0, 255, 0}}, {1, {255, 0, 0, 255}}, {2, {85, 0, 170, 136}},
        {3, {170, 0, 85, 17}}}},
      {"DXT2 premultiplied as stored",
       D3DFMT_DXT2,
       {0xF0, 0x18, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {{0, {0, 0, 255, 0}}, {1, {255, 0, 0, 255}}}},
      // Alpha 255 above 0: eight steps; pixel 0 index 0, 1 index 1, 2 index 2, 3 index 7.
      {"DXT5 eight alphas",
       D3DFMT_DXT5,
       {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
       {{0, {0, 255, 0, 255}}, {1, {0, 255, 0, 0}}, {2, {0, 255, 0, 219}},
        {3, {0, 255, 0, 36}}}},
      // Alpha 0 not above 255: six steps, index 6 is 0 and index 7 is 255.
      {"DXT5 six alphas",
       D3DFMT_DXT5,
       {0x00, 0xFF, 0x90, 0x0F, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
       {{0, {0, 255, 0, 0}}, {1, {0, 255, 0, 51}}, {2, {0, 255, 0, 0}}, {3, {0, 255, 0, 255}}}},
      {"DXT4 premultiplied as stored",
       D3DFMT_DXT4,
       {0x00, 0xFF, 0x90, 0x0F, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
       {{1, {0, 255, 0, 51}}, {3, {0, 255, 0, 255}}}},
  };
  for (const BlockCase& c : cases) {
    uint8_t rgba[64] = {};
    DecodeDxtBlock(c.format, c.block.data(), rgba);
    for (const auto& [index, expected] : c.pixels) {
      EXPECT_EQ(Pixel(rgba, index), expected) << c.what << " pixel " << index;
    }
  }
}

TEST(GfxDxtDecoder, ImagesSmallerThanABlockKeepOnlyTheirPixels) {
  // A 6 x 2 image: two blocks side by side, red then blue, pixel rows of 6.
  const uint8_t blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0,
                              0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> rgba(6 * 2 * 4 + 4, 0xAB);
  DecodeDxtImage(D3DFMT_DXT1, blocks, sizeof blocks, 6, 2, rgba.data());
  EXPECT_EQ(Pixel(rgba.data(), 3), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(rgba.data(), 4), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(rgba.data(), 11), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(rgba.data(), 12), (Rgba{0xAB, 0xAB, 0xAB, 0xAB}));  // nothing written past
}

}  // namespace
