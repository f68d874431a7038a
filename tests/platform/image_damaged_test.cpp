// Damaged image files fail with a text naming the fault; no prefix of a good file reads past
// its end (the sanitizers watch) or allocates for a size the bytes cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "platform/image/image.h"
#include "tests/platform/image_test_files.h"

namespace {

using namespace image_test;
using platform::image::BgraView;
using platform::image::DecodeImage;
using platform::image::Image;
using platform::image::ImageInfo;
using platform::image::ReadImageInfo;

// These tests build broken BMP, TGA, DDS, PNG and JPEG files in memory, either by patching or
// cutting a good file or by describing a bad layout to the Make functions. The first test expects
// each to be refused with a telling error and no levels; the second cuts good files at every
// length. Most BMP cases start from the bitmap made here: 3 x 2 pixels, 8 bits, two palette
// colours, so index 1 is the highest valid one.
BmpLayout GoodBmp8() {
  BmpLayout s;
  s.bits = 8;
  s.palette = {0x000000, 0xFFFFFF};
  s.rows = {{0, 1, 0}, {1, 0, 1}};
  return s;
}

// The run-length stream replaces the plain rows, while size and palette stay those of GoodBmp8; a
// stream thus has to fill two rows of three pixels.
Bytes RleBmp(Bytes raw) {
  BmpLayout s = GoodBmp8();
  s.compression = 1;
  s.rows.clear();
  s.raw = std::move(raw);
  return MakeBmp(s);
}

// The stride of 64 is 16 pixels of 4 bytes. A failed encode is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value.
Bytes EncodedPng() {
  std::vector<uint8_t> pixels(16 * 16 * 4, 0x5A);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({16, 16, 64, pixels.data()}, true, out, error)) << error;
  return out;
}

Bytes EncodedJpeg() {
  std::vector<uint8_t> pixels(32 * 32 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(platform::image::EncodeJpeg({32, 32, 128, pixels.data()}, 90, out, error)) << error;
  return out;
}

struct DamagedCase {
  const char* name;
  Bytes file;
  const char* errorPart;  // expected somewhere in the error text
};

std::vector<DamagedCase> DamagedCases() {
  std::vector<DamagedCase> cases;
  const Bytes good = MakeBmp(GoodBmp8());
  cases.push_back({"empty", {}, "no image data"});
  cases.push_back({"bmp cut inside the file header", Bytes(good.begin(), good.begin() + 10), "shorter"});
  // 30 bytes hold the whole 14-byte file header but only 16 bytes of the info header.
  cases.push_back({"bmp cut inside the info header", Bytes(good.begin(), good.begin() + 30), "runs past"});
  {
    Bytes b = good;
    Set32(b, 14, 64);
    cases.push_back({"bmp unknown header size", b, "header size 64"});
  }
  {
    Bytes b = good;
    Set32(b, 18, 100000);
    cases.push_back({"bmp huge width", b, "larger than allowed"});
  }
  {
    Bytes b = good;
    // Neither side is as extreme as the 100000 above, but together they make 268,435,456 pixels,
    // so the product has to be limited as well as each side.
    Set32(b, 18, 16384);
    Set32(b, 22, 16384);
    cases.push_back({"bmp too many pixels", b, "larger than allowed"});
  }
  {
    Bytes b = good;
    // The width field is signed, so all bits set reads as -1.
    Set32(b, 18, 0xFFFFFFFF);
    cases.push_back({"bmp negative width", b, "width -1"});
  }
  {
    Bytes b = good;
    // Two rows of 1000 one-byte pixels need 2000 bytes, while the file still holds only its two
    // short rows.
    Set32(b, 18, 1000);
    cases.push_back({"bmp pixel rows past the end", b, "need"});
  }
  {
    Bytes b = good;
    Set32(b, 10, static_cast<uint32_t>(b.size()));
    cases.push_back({"bmp pixel offset at the end", b, "offset"});
  }
  {
    BmpLayout s = GoodBmp8();
    s.rows = {{0, 1, 5}, {1, 0, 1}};
    cases.push_back({"bmp palette index out of range", MakeBmp(s), "palette index 5 out of range"});
  }
  {
    Bytes b = good;
    // The colour count sits at offset 46; 8-bit pixels can address at most 256 colours.
    Set32(b, 46, 1000);
    cases.push_back({"bmp more colours than the depth allows", b, "1000 palette colours"});
  }
  {
    BmpLayout s;
    s.bits = 16;
    s.compression = 3;
    // 0xF00F has bits 0 to 3 and 12 to 15 set with a gap between, so no single shift and width
    // describes it.
    s.masks = {0xF00F, 0x0F0, 0x00F};
    s.rows = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    cases.push_back({"bmp mask in two pieces", MakeBmp(s), "not one run of bits"});
  }
  // A run of five pixels meets a row of three.
  cases.push_back({"bmp run-length past the row", RleBmp({5, 1, 0, 1}), "overruns"});
  // Three end-of-line marks (0, 0) move past both rows, so even the one-pixel run that follows has
  // nowhere to go.
  cases.push_back({"bmp run-length past the last row", RleBmp({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}), "overruns"});
  cases.push_back({"bmp run-length without end", RleBmp({3, 1, 0, 0}), "without an end mark"});
  // The literal announces three pixels but only two bytes follow.
  cases.push_back({"bmp literal run cut short", RleBmp({0, 3, 1, 1}), "cut short"});
  // The move (0, 2) goes 9 to the right in a row 3 wide.
  cases.push_back({"bmp run-length move outside", RleBmp({0, 2, 9, 0, 0, 1}), "leaves the image"});

  const Bytes tga = MakeTga(2, 24, 0, 3, 2, Bytes(18, 0x11));
  // A TGA header is 18 bytes and has no signature at its start, so a file cut at 12 cannot be
  // recognised as one, hence the general error text.
  cases.push_back({"tga cut inside the header", Bytes(tga.begin(), tga.begin() + 12), "not a known image"});
  cases.push_back({"tga pixels cut short", Bytes(tga.begin(), tga.end() - 1), "need 18 bytes"});
  cases.push_back({"tga huge", MakeTga(2, 24, 0, 20000, 2, {}), "larger than allowed"});
  // 0x84 repeats a pixel 5 times and 0x81 repeats one twice: 7 pixels for an image of 6.
  cases.push_back({"tga run-length overrun", MakeTga(10, 24, 0, 3, 2, {0x84, 1, 2, 3, 0x81, 1, 2, 3}),
                   "overruns"});
  // After a run of three, 0x02 announces three literal pixels, 9 bytes, and only 2 are there.
  cases.push_back({"tga run-length cut short", MakeTga(10, 24, 0, 3, 2, {0x82, 1, 2, 3, 0x02, 1, 2}),
                   "cut short"});
  cases.push_back({"tga run-length ends early", MakeTga(10, 24, 0, 3, 2, {0x82, 1, 2, 3}), "ends after 3"});
  cases.push_back({"tga colour-mapped", MakeTga(1, 8, 0, 3, 2, Bytes(6, 0)), "not a known image"});
  cases.push_back({"tga pixels missing", MakeTga(2, 24, 0, 1, 1, {}), "need 3 bytes"});

  const DdsPixelFormat l8 = {0x20000, 0, 8, {0xFF, 0, 0, 0}};
  const Bytes dds = MakeDds(l8, 4, 4, 1, 0, Bytes(16));
  cases.push_back({"dds cut inside the header", Bytes(dds.begin(), dds.begin() + 100), "shorter"});
  cases.push_back({"dds level cut short", MakeDds(l8, 4, 4, 1, 0, Bytes(15)), "need 16 bytes"});
  // Levels of 4 x 4, 2 x 2 and 1 x 1 take 16 + 4 + 1 = 21 bytes, one more than given.
  cases.push_back({"dds mip chain cut short", MakeDds(l8, 4, 4, 3, 0, Bytes(20)), "need 21 bytes"});
  // A 4 x 4 image can halve only down to 1 x 1, which makes 3 levels.
  cases.push_back({"dds too many mip levels", MakeDds(l8, 4, 4, 9, 0, Bytes(64)), "9 mip levels"});
  cases.push_back({"dds huge", MakeDds(l8, 1u << 20, 1, 1, 0, {}), "larger than allowed"});
  // 0x600 is the cube flag 0x200 with one face bit, 0x400. The 24 bytes would be enough for six 2
  // x 2 faces, so the missing face bits are what must be refused.
  cases.push_back({"dds cube without all faces", MakeDds(l8, 2, 2, 1, 0x600, Bytes(24)), "six faces"});
  cases.push_back({"dds cube faces cut short", MakeDds(l8, 2, 2, 1, 0xFE00, Bytes(23)), "need 24 bytes"});
  cases.push_back({"dds unknown four-character code", MakeDds({0x4, 0x30315844, 0, {}}, 4, 4, 1, 0, Bytes(64)),
                   "\"DX10\""});
  cases.push_back({"dds unknown masks", MakeDds({0x40, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0}}, 1, 1, 1, 0, Bytes(4)),
                   "unsupported pixel format"});
  {
    Bytes b = MakeDds(l8, 4, 4, 1, 0, Bytes(16));
    Set32(b, 4, 100);
    cases.push_back({"dds header size", b, "header size 100"});
  }

  const Bytes png = EncodedPng();
  cases.push_back({"png cut short", Bytes(png.begin(), png.begin() + png.size() / 2), "PNG"});
  {
    Bytes b = png;
    b[20] ^= 0x40;  // inside IHDR: its CRC no longer matches
    cases.push_back({"png damaged header", b, "PNG"});
  }
  const Bytes jpeg = EncodedJpeg();
  cases.push_back({"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "JPEG"});
  cases.push_back({"jpeg header only", Bytes(jpeg.begin(), jpeg.begin() + 20), "JPEG"});
  return cases;
}

TEST(ImageDamaged, DamagedFilesFailWithATextNamingTheFault) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    Image image;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.file, image, error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_TRUE(image.levels.empty());
  }
}

// Some cuts may still decode, so success is accepted; a failure must come with an error text. The
// full length is left out of the loop.
TEST(ImageDamaged, EveryPrefixOfAGoodFileDecodesOrFailsCleanly) {
  BmpLayout rle = GoodBmp8();
  rle.compression = 1;
  rle.rows.clear();
  rle.raw = {3, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1};
  const Bytes files[] = {
      MakeBmp(GoodBmp8()),
      MakeBmp(rle),
      MakeTga(10, 24, 0, 3, 2, {0x83, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0}),
      MakeDds({0x4, 0x31545844, 0, {}}, 8, 8, 4, 0, Bytes(32 + 8 + 8 + 8)),
      EncodedPng(),
      EncodedJpeg(),
  };
  for (const Bytes& file : files) {
    for (size_t size = 0; size < file.size(); ++size) {
      const Bytes prefix(file.begin(), file.begin() + size);  // its own allocation: ASan sees overreads
      Image image;
      ImageInfo info;
      std::string error;
      if (!DecodeImage(prefix, image, error)) {
        EXPECT_FALSE(error.empty());
      }
      // The result is ignored because a prefix may hold a whole header and still lack pixels; the
      // call is here for the sanitizers to watch.
      ReadImageInfo(prefix, info, error);
    }
  }
}

}  // namespace
