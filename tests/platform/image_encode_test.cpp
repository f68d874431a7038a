// Encoders write files that the decoders read back as they were written, and the channel and
// block conversions keep colours that their layouts can hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/image/dxt_blocks.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"
#include "tests/platform/image_test_files.h"

namespace {

using namespace image_test;
using namespace platform::image;

// 5 x 3 pixels with varied colour and alpha; the odd width exercises row padding.
std::vector<uint8_t> Pattern() {
  // The multiplier is odd, so the 60 byte values all differ modulo 256 and a swapped channel,
  // pixel or row cannot go unnoticed. Byte 0 is 11, byte 1 is 48, and byte 7 is 270, which wraps
  // to 14.
  std::vector<uint8_t> pixels(5 * 3 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  return pixels;
}

// Both encoders share one signature, so a single table drives them. DecodeImage gets just the
// bytes and no hint of their type, so the fileFormat check also proves that the contents alone
// identify the file.
TEST(ImageEncode, BmpAndPngRoundTripsKeepEveryPixel) {
  const std::vector<uint8_t> pixels = Pattern();
  // The fields are width, height, pitch and pixels. The pitch of 20 is 5 pixels of 4 bytes with no
  // gap between rows.
  const BgraView view{5, 3, 20, pixels.data()};
  struct Case {
    const char* name;
    bool (*encode)(const BgraView&, bool, std::vector<uint8_t>&, std::string&);
    bool alpha;
    PixelFormat ownFormat;
    FileFormat fileFormat;
  };
  const Case cases[] = {
      {"bmp 24", EncodeBmp, false, PixelFormat::R8G8B8, FileFormat::Bmp},
      {"bmp 32", EncodeBmp, true, PixelFormat::A8R8G8B8, FileFormat::Bmp},
      {"png rgb", EncodePng, false, PixelFormat::X8R8G8B8, FileFormat::Png},
      {"png rgba", EncodePng, true, PixelFormat::A8R8G8B8, FileFormat::Png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(c.encode(view, c.alpha, file, error)) << error;
    Image image;
    ASSERT_TRUE(DecodeImage(file, image, error)) << error;
    EXPECT_EQ(image.info.fileFormat, c.fileFormat);
    EXPECT_EQ(image.info.format, c.ownFormat);
    std::vector<uint8_t> expected = pixels;
    // A file written without alpha reads back as opaque. Byte 3 of each BGRA pixel is its alpha,
    // so those bytes become 255 in the expected copy before the comparison.
    if (!c.alpha) {
      for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    }
    // Comparing whole vectors also fixes the decoded form: four bytes per pixel, top row first and
    // no row padding, even for the 24-bit BMP whose stored rows are padded and bottom-up.
    EXPECT_EQ(image.levels.at(0).bytes, expected);
  }
}

TEST(ImageEncode, BmpWithoutAlphaIsA24BitFileOfPaddedRows) {
  const std::vector<uint8_t> pixels = Pattern();
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(EncodeBmp({5, 3, 20, pixels.data()}, false, file, error)) << error;
  // 54 header bytes, rows of 15 bytes padded to 16.
  ASSERT_EQ(file.size(), 54u + 16 * 3);
  // Bytes 10 and 28 are the low bytes of the pixel offset and of the bit count. The offset of 54
  // is the 14-byte file header plus the 40-byte info header.
  EXPECT_EQ(file[10], 54);
  EXPECT_EQ(file[28], 24);
  // The first stored row is the bottom row.
  EXPECT_EQ(file[54], pixels[2 * 20]);
}

// JPEG is lossy, so this test allows a small error per colour byte instead of asking for equality.
// Smooth ramps suit the compression; a noisy picture like Pattern() would stray much further.
TEST(ImageEncode, JpegRoundTripStaysCloseToTheSource) {
  std::vector<uint8_t> pixels(16 * 16 * 4);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      uint8_t* p = &pixels[(y * 16 + x) * 4];
      // Blue rises with x and green with y, both up to 240, while red stays at 128. The alpha of 7
      // is there to show that it does not survive: JPEG has no alpha channel, and the check below
      // expects 255.
      p[0] = static_cast<uint8_t>(x * 16), p[1] = static_cast<uint8_t>(y * 16), p[2] = 128, p[3] = 7;
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(EncodeJpeg({16, 16, 64, pixels.data()}, 95, file, error)) << error;
  Image image;
  ASSERT_TRUE(DecodeImage(file, image, error)) << error;
  EXPECT_EQ(image.info.fileFormat, FileFormat::Jpg);
  EXPECT_EQ(image.info.format, PixelFormat::X8R8G8B8);
  const std::vector<uint8_t>& decoded = image.levels.at(0).bytes;
  ASSERT_EQ(decoded.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(decoded[i], 255);
    } else {
      // Both operands are promoted to int before the subtraction, so a decoded 10 against a source
      // 13 gives -3 and not a wrapped 253.
      EXPECT_LE(std::abs(decoded[i] - pixels[i]), 12) << "byte " << i;
    }
  }
}

// Two sources cover the two kinds of DDS data: a block-compressed cube map with mips, and a plain
// 16-bit picture whose rows in memory are wider than their pixels.
TEST(ImageEncode, DdsRoundTripKeepsCubeFacesMipsAndBlocks) {
  Image cube;
  cube.format = PixelFormat::Dxt1;
  cube.faces = 6;
  cube.mipLevels = 2;
  // Levels are stored face by face, with the mips of one face together, so the 12 entries run face
  // 0 mip 0, face 0 mip 1, face 1 mip 0 and so on. The loops must nest this way for the indices to
  // match after reading.
  for (uint32_t face = 0; face < 6; ++face) {
    for (uint32_t mip = 0; mip < 2; ++mip) {
      ImageLevel level;
      // The sides are 8 and then 4 pixels. DXT1 takes 8 bytes per 4 x 4 block, so the levels hold
      // 32 and 8 bytes.
      level.width = level.height = 8 >> mip;
      level.pitch = static_cast<uint32_t>(RowBytes(cube.format, level.width));
      level.bytes.resize(LevelBytes(cube.format, level.width, level.height));
      // The start value depends on face and mip: face 0 mip 1 starts at 7 and face 1 mip 0 at 31.
      // Levels stored in the wrong order would therefore differ.
      for (size_t i = 0; i < level.bytes.size(); ++i) level.bytes[i] = static_cast<uint8_t>(face * 31 + mip * 7 + i);
      cube.levels.push_back(level);
    }
  }
  Image flat;
  flat.format = PixelFormat::A4R4G4B4;
  ImageLevel level;
  level.width = 3;
  level.height = 2;
  level.pitch = 8;  // wider than the 6 bytes written
  level.bytes = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  flat.levels.push_back(level);

  for (const Image* source : {&cube, &flat}) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(EncodeDds(*source, file, error)) << error;
    Image read;
    ASSERT_TRUE(DecodeImage(file, read, error)) << error;
    EXPECT_EQ(read.format, source->format);
    EXPECT_EQ(read.faces, source->faces);
    EXPECT_EQ(read.mipLevels, source->mipLevels);
    ASSERT_EQ(read.levels.size(), source->levels.size());
    for (size_t i = 0; i < read.levels.size(); ++i) {
      const ImageLevel& a = read.levels[i];
      const ImageLevel& b = source->levels[i];
      // Rows are compared one at a time, each side with its own pitch, because the padding of the
      // flat source need not come back. For a block format a row is a line of blocks, which is why
      // RowCount is used and not the height.
      const size_t rowBytes = static_cast<size_t>(RowBytes(read.format, a.width));
      for (uint32_t row = 0; row < RowCount(read.format, a.height); ++row)
        EXPECT_EQ(0, std::memcmp(a.bytes.data() + a.pitch * row, b.bytes.data() + b.pitch * row, rowBytes));
    }
  }
  EXPECT_EQ(flat.levels[0].width, 3u);
}

TEST(ImagePixels, NarrowingRoundsToNearestAndWideningRestoresIt) {
  // 128 of 255 is 15.56 of 31: rounds to 16 (truncation would give 15).
  EXPECT_EQ(NarrowChannel(128, 5), 16);
  // The next lines sit on either side of a rounding point. 4 of 255 is 0.49 of 31 and gives 0,
  // while 5 is 0.61 and gives 1. With four bits, 8 is 0.47 of 15 and 9 is 0.53.
  EXPECT_EQ(NarrowChannel(4, 5), 0);
  EXPECT_EQ(NarrowChannel(5, 5), 1);
  EXPECT_EQ(NarrowChannel(127, 1), 0);
  EXPECT_EQ(NarrowChannel(128, 1), 1);
  EXPECT_EQ(NarrowChannel(8, 4), 0);
  EXPECT_EQ(NarrowChannel(9, 4), 1);
  // Every value of each width must survive widening and narrowing, otherwise a texture would drift
  // each time it is converted and stored again.
  for (uint32_t bits : {1u, 4u, 5u, 6u}) {
    for (uint32_t v = 0; v < (1u << bits); ++v) EXPECT_EQ(NarrowChannel(WidenChannel(v, bits), bits), v);
  }
}

TEST(ImagePixels, EveryLayoutKeepsTheColoursItCanHold) {
  // Colours exactly representable in each layout survive BGRA -> layout -> BGRA unchanged.
  struct Case {
    PixelFormat format;
    uint32_t colour;  // 0xAARRGGBB
    uint32_t back;
  };
  // In R5G6B5 the green 0x82 is 32.1 of 63, is stored as 32 and widens back to 0x82. Layouts
  // without alpha return 0xFF, one-bit alpha splits between 0x7F and 0x80, the grey layouts need
  // equal channels, and A8 returns black.
  const Case cases[] = {
      {PixelFormat::A8R8G8B8, 0x12345678, 0x12345678},
      {PixelFormat::X8R8G8B8, 0x12345678, 0xFF345678},
      {PixelFormat::R8G8B8, 0x12345678, 0xFF345678},
      {PixelFormat::R5G6B5, 0x00FF8208, 0xFFFF8208},
      {PixelFormat::X1R5G5B5, 0x00FF8408, 0xFFFF8408},
      {PixelFormat::A1R5G5B5, 0x80FF8408, 0xFFFF8408},
      {PixelFormat::A1R5G5B5, 0x7FFF8408, 0x00FF8408},
      {PixelFormat::A4R4G4B4, 0x11223344, 0x11223344},
      {PixelFormat::L8, 0x12404040, 0xFF404040},
      {PixelFormat::A8, 0x12345678, 0x12000000},
      {PixelFormat::A8L8, 0x12404040, 0x12404040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.format));
    uint8_t bgra[4], stored[4] = {}, back[4];
    // On a little-endian machine the bytes of 0xAARRGGBB lie in memory as blue, green, red, alpha,
    // which is the BGRA order the row functions take.
    std::memcpy(bgra, &c.colour, 4);
    RowFromBgra(c.format, bgra, 1, stored);
    RowToBgra(c.format, stored, 1, back);
    uint32_t result;
    std::memcpy(&result, back, 4);
    EXPECT_EQ(result, c.back) << std::hex << result;
  }
}

TEST(ImagePixels, DxtBlocksDecodeAndReencodeTwoColourBlocks) {
  // A DXT1 block of pure red (c0) and pure blue (c1) in a checker of indices 0 and 1.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44};
  uint8_t pixels[4 * 4 * 4];
  // The index byte 0x44 read from its low bits is 0, 1, 0, 1, so a row goes red, blue, red, blue.
  // c0 is greater than c1, which selects the opaque four-colour mode.
  DecodeDxt(PixelFormat::Dxt1, block, 8, 4, 4, pixels, 16);
  uint32_t first, second;
  std::memcpy(&first, pixels, 4);
  std::memcpy(&second, pixels + 4, 4);
  EXPECT_EQ(first, 0xFFFF0000u);
  EXPECT_EQ(second, 0xFF0000FFu);

  for (PixelFormat format : {PixelFormat::Dxt1, PixelFormat::Dxt3, PixelFormat::Dxt5}) {
    SCOPED_TRACE(static_cast<uint32_t>(format));
    // 16 bytes hold one block of the larger formats; DXT1 fills only the first 8. With a single
    // row of blocks the pitch of 16 suits all three.
    uint8_t blocks[16] = {};
    EncodeDxt(format, pixels, 16, 4, 4, blocks, 16);
    uint8_t again[4 * 4 * 4];
    DecodeDxt(format, blocks, 16, 4, 4, again, 16);
    // Exact equality is possible because pure red and pure blue are representable as 5:6:5 end
    // points and the pixels are opaque.
    EXPECT_EQ(0, std::memcmp(again, pixels, sizeof pixels));
  }

  // A 2 x 2 level still takes a whole block; DXT1 keeps one-bit transparency.
  uint8_t small[2 * 2 * 4] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255};
  uint8_t blocks[8];
  EncodeDxt(PixelFormat::Dxt1, small, 8, 2, 2, blocks, 8);
  // The buffer has room for four pixels only, so the decoder must clip the block to the 2 x 2
  // level. The transparent source pixel is black because DXT1's transparent index decodes to zero
  // in every channel.
  uint8_t again[2 * 2 * 4];
  DecodeDxt(PixelFormat::Dxt1, blocks, 8, 2, 2, again, 8);
  EXPECT_EQ(0, std::memcmp(again, small, sizeof small));
}

}  // namespace
