// Every BMP, TGA and DDS layout the game's files use decodes to the expected pixels and reports
// the file's own format.
#include <gtest/gtest.h>

#include <string>

#include "platform/image/image.h"
#include "platform/image/pixel_format.h"
#include "tests/platform/image_test_files.h"

namespace {

using namespace image_test;
using platform::image::DecodeImage;
using platform::image::FileFormat;
using platform::image::Image;
using platform::image::ImageInfo;
using platform::image::PixelFormat;
using platform::image::ReadImageInfo;
using platform::image::ResourceKind;

// Small hand-written images are decoded and compared with pixels worked out by hand, written as
// 0xAARRGGBB. BmpCases and TgaCases feed one shared test, where the pixels come out as A8R8G8B8
// while the info keeps the file's own format. The DDS tests instead expect the stored bytes to
// come through unchanged, split into levels and faces. The BMP and TGA images are 3 x 2, with
// colours arranged so that a flipped or mirrored result shows up.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// The file's bytes with what decoding must yield; ownFormat is the layout in the file, not that of
// the decoded pixels.
struct DecodeCase {
  const char* name;
  Bytes file;
  PixelFormat ownFormat;
  std::vector<uint32_t> colours;  // 3 x 2, top row first
};

std::vector<DecodeCase> BmpCases() {
  std::vector<DecodeCase> cases;
  {
    BmpLayout s;  // bottom-up: the bottom row comes first
    s.bits = 1;
    s.palette = {0x000000, 0xFFFFFF};
    // The leftmost pixel is the highest bit: 0xA0 starts 1, 0, 1, giving white, black, white in
    // the bottom row, and 0x40 starts 0, 1, 0 for the top one. The other five bits are padding.
    s.rows = {{0xA0}, {0x40}};
    cases.push_back({"bmp 1-bit", MakeBmp(s), PixelFormat::P8,
                     {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}});
  }
  {
    BmpLayout s;
    s.bits = 4;
    s.palette = {0xFF0000, 0x00FF00, 0x0000FF};
    // The high half of a byte comes first, so 0x21, 0x00 gives indices 2, 1, 0 and a padding
    // nibble: blue, green, red.
    s.rows = {{0x21, 0x00}, {0x01, 0x20}};
    cases.push_back({"bmp 4-bit", MakeBmp(s), PixelFormat::P8,
                     {kRed, kGreen, kBlue, kBlue, kGreen, kRed}});
  }
  {
    BmpLayout s;
    s.bits = 8;
    s.height = -2;  // top-down
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.rows = {{3, 2, 1}, {0, 0, 3}};
    cases.push_back({"bmp 8-bit top-down", MakeBmp(s), PixelFormat::P8,
                     {kBlue, kGreen, kRed, kBlack, kBlack, kBlue}});
  }
  {
    BmpLayout s;
    // The 12-byte header is the old core form, whose palette entries take three bytes rather than
    // four.
    s.headerSize = 12;
    s.bits = 8;
    s.palette = {0xFF0000, 0x00FF00};
    s.rows = {{1, 1, 1}, {0, 1, 0}};
    cases.push_back({"bmp core header", MakeBmp(s), PixelFormat::P8,
                     {kRed, kGreen, kRed, kGreen, kGreen, kGreen}});
  }
  {
    BmpLayout s;
    s.bits = 16;
    // Words are little-endian: 0x10, 0x42 is 0x4210, with 16 in each 5-bit channel. Widening
    // repeats the top bits, 16 << 3 | 16 >> 2 = 132, hence 0x84 and not 0x80.
    s.rows = {{0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}};
    cases.push_back({"bmp 16-bit 555", MakeBmp(s), PixelFormat::X1R5G5B5,
                     {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF848484}});
  }
  {
    BmpLayout s;
    s.bits = 16;
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Green has six bits here: 0x8410 holds 16, 32, 16, and 32 << 2 | 32 >> 4 = 130, so green
    // widens to 0x82 while red and blue become 0x84.
    s.rows = {{0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}};
    cases.push_back({"bmp 16-bit 565 bit fields", MakeBmp(s), PixelFormat::R5G6B5,
                     {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF848284}});
  }
  {
    BmpLayout s;  // 9-byte rows padded to 12
    s.rows = {{255, 255, 255, 0, 0, 0, 0x30, 0x20, 0x10}, {0, 0, 255, 0, 255, 0, 255, 0, 0}};
    cases.push_back({"bmp 24-bit", MakeBmp(s), PixelFormat::R8G8B8,
                     {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF102030}});
  }
  {
    BmpLayout s;  // BI_RGB: the fourth byte is not alpha
    s.bits = 32;
    // The fourth byte is 0 in one row and 7 in the other, and both must come out opaque.
    s.rows = {{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
              {0, 0, 255, 7, 0, 255, 0, 7, 255, 0, 0, 7}};
    cases.push_back({"bmp 32-bit", MakeBmp(s), PixelFormat::X8R8G8B8,
                     {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}});
  }
  {
    BmpLayout s;
    s.bits = 32;
    s.compression = 3;
    s.headerSize = 108;
    // With a fourth mask the top byte is real alpha. Colour under zero alpha is kept: the top
    // right pixel stays 0x000000FF and is not cleared to 0.
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    s.rows = {{255, 255, 255, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF},
              {0, 0, 255, 0x40, 0, 255, 0, 0xFF, 255, 0, 0, 0x00}};
    cases.push_back({"bmp 32-bit with alpha mask", MakeBmp(s), PixelFormat::A8R8G8B8,
                     {0x40FF0000, kGreen, 0x000000FF, 0x80FFFFFF, 0x00000000, kBlack}});
  }
  {
    BmpLayout s;
    s.bits = 8;
    s.compression = 1;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // bottom row: a run of three 1s; top row: a literal 3, 2, 1 (padded to a word); end
    s.raw = {3, 1, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1};
    cases.push_back({"bmp run-length 8", MakeBmp(s), PixelFormat::P8,
                     {kBlue, kGreen, kRed, kRed, kRed, kRed}});
  }
  {
    BmpLayout s;
    s.bits = 4;
    s.compression = 2;
    s.palette = {0x000000, 0xFF0000, 0x00FF00};
    // bottom row: a run of 1, 2, 1; top row: moved one right by a delta, then runs of 2 and 0
    s.raw = {3, 0x12, 0, 0, 0, 2, 1, 0, 1, 0x20, 1, 0x00, 0, 1};
    // The pixel skipped by the move is expected as transparent 0x00000000, unlike the last pixel
    // of that row, which is written with index 0 and so is opaque black.
    cases.push_back({"bmp run-length 4 with a move", MakeBmp(s), PixelFormat::P8,
                     {0x00000000, kGreen, kBlack, kRed, kGreen, kRed}});
  }
  return cases;
}

std::vector<DecodeCase> TgaCases() {
  std::vector<DecodeCase> cases;
  // Bottom-up unless the descriptor's bit 5 says otherwise.
  cases.push_back({"tga grey", MakeTga(3, 8, 0, 3, 2, {0xFF, 0x00, 0x80, 0x10, 0x20, 0x30}),
                   PixelFormat::L8,
                   {0xFF101010, 0xFF202020, 0xFF303030, kWhite, kBlack, 0xFF808080}});
  // Descriptor 0x21 means top row first with one alpha bit. 0xFC00 is red with that bit set and so
  // opaque; 0x001F is blue without it and so has alpha 0.
  cases.push_back({"tga 16-bit with alpha bit",
                   MakeTga(2, 16, 0x21, 3, 2,
                           {0x00, 0xFC, 0xE0, 0x83, 0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}),
                   PixelFormat::A1R5G5B5,
                   {kRed, kGreen, 0x000000FF, kWhite, kBlack, 0x00000000}});
  cases.push_back({"tga 24-bit top-down",
                   MakeTga(2, 24, 0x20, 3, 2,
                           {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 1, 2, 3}),
                   PixelFormat::R8G8B8, {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF030201}});
  // Descriptor 0x38 combines top-down (0x20), right to left (0x10) and 8 alpha bits. The first
  // stored pixel, red with alpha 0x10, therefore lands at the right end of the top row.
  cases.push_back({"tga 32-bit right to left",
                   MakeTga(2, 32, 0x38, 3, 2,
                           {0, 0, 255, 0x10, 0, 255, 0, 0x20, 255, 0, 0, 0x30,
                            255, 255, 255, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0}),
                   PixelFormat::A8R8G8B8,
                   {0x300000FF, 0x2000FF00, 0x10FF0000, 0x00000000, kBlack, kWhite}});
  // The descriptor declares no alpha bits, so the zero fourth bytes must not make the image
  // transparent.
  cases.push_back({"tga 32-bit without alpha bits",
                   MakeTga(2, 32, 0x20, 3, 2,
                           {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                   PixelFormat::X8R8G8B8, {kRed, kGreen, kBlue, kBlack, kBlack, kBlack}});
  // A run packet crossing from the bottom row into the top row, then a literal packet.
  cases.push_back({"tga run-length 24-bit",
                   MakeTga(10, 24, 0, 3, 2, {0x83, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0}),
                   PixelFormat::R8G8B8, {kRed, kGreen, kBlue, kRed, kRed, kRed}});
  // The last argument puts a 5-byte id between header and pixels, which the decoder has to step
  // over. Each packet, 0x82 and a grey value, then fills one row of three.
  cases.push_back({"tga run-length grey with an id field",
                   MakeTga(11, 8, 0x20, 3, 2, {0x82, 0x40, 0x82, 0xC0}, 5),
                   PixelFormat::L8,
                   {0xFF404040, 0xFF404040, 0xFF404040, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0}});
  return cases;
}

TEST(ImageDecode, EveryBmpAndTgaLayoutGivesTheExpectedPixels) {
  std::vector<DecodeCase> cases = BmpCases();
  // The temporary vector lives until the loop ends, so its cases can be moved out without copying
  // their files.
  for (DecodeCase& c : TgaCases()) cases.push_back(std::move(c));
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    std::string error;
    // The later checks read the image, so a failed decode ends the whole test here, and the
    // remaining cases do not run.
    ASSERT_TRUE(DecodeImage(c.file, image, error)) << error;
    EXPECT_EQ(image.format, PixelFormat::A8R8G8B8);
    EXPECT_EQ(image.info.width, 3u);
    EXPECT_EQ(image.info.height, 2u);
    EXPECT_EQ(image.info.format, c.ownFormat);
    EXPECT_EQ(image.info.mipLevels, 1u);
    EXPECT_EQ(image.info.resourceType, ResourceKind::Texture);
    EXPECT_EQ(Colours(image), c.colours);

    // Reading only the info must agree with the full decode.
    ImageInfo info;
    ASSERT_TRUE(ReadImageInfo(c.file, info, error)) << error;
    EXPECT_EQ(info.format, c.ownFormat);
    // A BMP starts with the letters BM, while a TGA starts with its id length, 0 or 5 in these
    // cases, so the first byte tells the two apart.
    EXPECT_EQ(info.fileFormat, c.file[0] == 'B' ? FileFormat::Bmp : FileFormat::Tga);
  }
}

TEST(ImageDecode, SnapshotBlockBetweenHeaderAndPixelsIsSkipped) {
  // The save snapshots insert a block before the pixels and raise the pixel offset over it.
  BmpLayout s;
  s.rows = {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 1, 2, 3}};
  Bytes file = MakeBmp(s);
  // Only the lowest byte of the 32-bit offset is read, which is enough as long as the headers of
  // this palette-free file stay under 256 bytes.
  const uint32_t offset = file[10];
  // The filler 0xEE appears in none of the expected colours, so a decoder that took the pixels to
  // follow the headers directly would fail the comparison.
  file.insert(file.begin() + offset, 132, 0xEE);
  Set32(file, 10, offset + 132);
  Image image;
  std::string error;
  ASSERT_TRUE(DecodeImage(file, image, error)) << error;
  EXPECT_EQ(Colours(image), (std::vector<uint32_t>{kWhite, kBlack, 0xFF030201, kRed, kGreen, kBlue}));
}

// The pf masks are in the order red, green, blue, alpha. bytesPerPixel sizes the test data and
// gives the expected pitch.
struct DdsCase {
  PixelFormat format;
  DdsPixelFormat pf;
  uint32_t bytesPerPixel;
  uint32_t firstPixel;  // what the first pixel (bytes 1, 2, 3 ...) reads as
};

// Two-byte formats all read the word 0x0201 first. As R5G6B5 that is green 16 and blue 1, widened
// to 0x41 and 0x08; as A4R4G4B4 it is red 2 and blue 1, widened to 0x22 and 0x11. Formats without
// alpha read as opaque, and A8 reads as black with its alpha.
TEST(ImageDecode, DdsKeepsEveryUncompressedLayoutAsStored) {
  const DdsCase cases[] = {
      {PixelFormat::A8R8G8B8, {0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 4, 0x04030201},
      {PixelFormat::X8R8G8B8, {0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}}, 4, 0xFF030201},
      {PixelFormat::R5G6B5, {0x40, 0, 16, {0xF800, 0x07E0, 0x1F, 0}}, 2, 0xFF004108},
      {PixelFormat::A1R5G5B5, {0x41, 0, 16, {0x7C00, 0x03E0, 0x1F, 0x8000}}, 2, 0x00008408},
      {PixelFormat::A4R4G4B4, {0x41, 0, 16, {0xF00, 0xF0, 0xF, 0xF000}}, 2, 0x00220011},
      {PixelFormat::L8, {0x20000, 0, 8, {0xFF, 0, 0, 0}}, 1, 0xFF010101},
      {PixelFormat::A8, {0x2, 0, 8, {0, 0, 0, 0xFF}}, 1, 0x01000000},
      {PixelFormat::A8L8, {0x20001, 0, 16, {0xFF, 0, 0, 0xFF00}}, 2, 0x02010101},
  };
  for (const DdsCase& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.format));
    Bytes data(4 * 2 * c.bytesPerPixel);
    // The largest image has 32 bytes, so the values 1 to 32 never repeat and a misplaced byte is
    // noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(MakeDds(c.pf, 4, 2, 1, 0, data), image, error)) << error;
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.info.format, c.format);
    EXPECT_EQ(image.info.fileFormat, FileFormat::Dds);
    ASSERT_EQ(image.levels.size(), 1u);
    // Rows are packed with no padding, so the pitch is just four pixels.
    EXPECT_EQ(image.levels[0].pitch, 4 * c.bytesPerPixel);
    EXPECT_EQ(image.levels[0].bytes, data);
    uint8_t bgra[4];
    platform::image::RowToBgra(image.format, image.levels[0].bytes.data(), 1, bgra);
    // The alpha byte is widened before the shift because a byte promoted to int would overflow
    // when 0x80 or more is shifted by 24.
    EXPECT_EQ(uint32_t{bgra[0]} | bgra[1] << 8 | bgra[2] << 16 | uint32_t{bgra[3]} << 24, c.firstPixel);
  }
}

TEST(ImageDecode, DdsDxtMipChainKeepsItsBlocks) {
  // 8 x 4 DXT5: level 0 is 2 x 1 blocks, level 1 (4 x 2) and level 2 (2 x 1) one block each.
  Bytes data(16 * 4);
  // Four blocks of 16 bytes numbered 0 to 63, so each level can be checked against its exact
  // slice.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  Image image;
  std::string error;
  ASSERT_TRUE(DecodeImage(MakeDds({0x4, 0x35545844, 0, {}}, 8, 4, 3, 0, data), image, error)) << error;
  EXPECT_EQ(image.format, PixelFormat::Dxt5);
  EXPECT_EQ(image.info.mipLevels, 3u);
  ASSERT_EQ(image.levels.size(), 3u);
  // For block formats the pitch is one row of blocks, here 2 x 16 bytes, not a row of pixels.
  EXPECT_EQ(image.levels[0].pitch, 32u);
  EXPECT_EQ(image.levels[0].bytes, Bytes(data.begin(), data.begin() + 32));
  EXPECT_EQ(image.levels[1].width, 4u);
  EXPECT_EQ(image.levels[1].height, 2u);
  EXPECT_EQ(image.levels[1].bytes, Bytes(data.begin() + 32, data.begin() + 48));
  EXPECT_EQ(image.levels[2].width, 2u);
  EXPECT_EQ(image.levels[2].height, 1u);
  // Level 2 is smaller than a block but still takes a whole one, the last 16 bytes.
  EXPECT_EQ(image.levels[2].bytes, Bytes(data.begin() + 48, data.end()));
}

TEST(ImageDecode, DdsCubeMapHoldsSixFacesInOrder) {
  // 2 x 2 L8 faces with two levels each: 5 bytes per face, face n filled with n.
  Bytes data;
  // A face is 4 bytes of level 0 and 1 byte of level 1, and its whole chain comes before the next
  // face. Byte 4 is thus face 0's small level and byte 5 starts face 1.
  for (uint8_t face = 0; face < 6; ++face) data.insert(data.end(), 5, face);
  Image image;
  std::string error;
  ASSERT_TRUE(DecodeImage(MakeDds({0x20000, 0, 8, {0xFF, 0, 0, 0}}, 2, 2, 2, 0xFE00, data), image,
                          error))
      << error;
  EXPECT_EQ(image.info.resourceType, ResourceKind::CubeTexture);
  EXPECT_EQ(image.faces, 6u);
  EXPECT_EQ(image.mipLevels, 2u);
  // Had the file been read level by level instead of face by face, face 1's level 0 would start at
  // byte 4 and mix zeros with ones.
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(image.Level(face, 0).bytes, Bytes(4, static_cast<uint8_t>(face)));
    EXPECT_EQ(image.Level(face, 1).bytes, Bytes(1, static_cast<uint8_t>(face)));
  }
}

}  // namespace
