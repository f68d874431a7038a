// The D3DX image helpers against surfaces kept in plain memory (no device needed): format
// conversion with its rounding, filters, colour keys, rectangles, DXT blocks copied as they are,
// and saving surfaces and textures as files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/image/dxt_blocks.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"
#include "tests/platform/image_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::win::RECT;

// A lockable surface over a byte vector, locked the way the device locks: the rectangle's first
// pixel (DXT: its first block) at pBits, rows `pitch` apart.
class MemorySurface final : public IDirect3DSurface9 {
 public:
  // The format's number is cast straight to PixelFormat, so the two enumerations must agree on the
  // values used here. The bytes start as 0xCD, which lets a test tell a pixel that was never
  // written from one written as zero.
  MemorySurface(uint32_t width, uint32_t height, D3DFORMAT format) {
    desc_ = {format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE, 0, width, height};
    const auto layout = static_cast<platform::image::PixelFormat>(format);
    // Eight spare bytes end each row, so code that takes width times pixel size for the pitch
    // lands on the wrong row. A 4-pixel A8R8G8B8 row has 16 bytes of pixels and a pitch of 24.
    pitch_ = static_cast<uint32_t>(platform::image::RowBytes(layout, width)) + 8;  // padded rows
    bytes_.assign(size_t{pitch_} * platform::image::RowCount(layout, height), 0xCD);
  }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = desc_;
    return D3D_OK;
  }
  // One lock at a time: a second lock before UnlockRect fails and leaves the count alone. The
  // tests read that count through locks() to see that a helper released what it locked.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t) override {
    if (locks_ > 0) return D3DERR_INVALIDCALL;
    ++locks_;
    const auto layout = static_cast<platform::image::PixelFormat>(desc_.Format);
    const bool blocks = platform::image::IsBlockCompressed(layout);
    // Only the rectangle's left and top matter, since pBits marks a start and carries no size. For
    // DXT formats top is divided by 4 to reach a block row, so it should be a multiple of 4. In
    // A8R8G8B8, pixel (2, 1) of a 4-wide surface lies at 24 + 8 = 32 bytes.
    const uint32_t left = rect ? rect->left : 0, top = rect ? rect->top : 0;
    locked->Pitch = static_cast<int32_t>(pitch_);
    locked->pBits = bytes_.data() + size_t{pitch_} * (blocks ? top / 4 : top) +
                    platform::image::RowBytes(layout, left);
    return D3D_OK;
  }
  HRESULT UnlockRect() override {
    // The count is not held at zero, so one unlock too many leaves -1 and also fails a check for
    // 0.
    --locks_;
    return D3D_OK;
  }

  // Pixel (x, y) read as a 32-bit, 16-bit or 8-bit word.
  uint32_t At(uint32_t x, uint32_t y) const {
    const uint32_t bytes = platform::image::BitsPerPixel(static_cast<platform::image::PixelFormat>(desc_.Format)) / 8;
    // Starting from zero keeps the upper bytes clear when the format has fewer than four. The copy
    // fills the low bytes first, which relies on a little-endian machine. It suits formats of
    // whole bytes per pixel, not DXT blocks.
    uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + size_t{pitch_} * y + size_t{x} * bytes, bytes);
    return value;
  }
  // Writes straight into the bytes without a lock, storing only as many low bytes of the value as
  // the format has per pixel.
  void Set(uint32_t x, uint32_t y, uint32_t value) {
    const uint32_t bytes = platform::image::BitsPerPixel(static_cast<platform::image::PixelFormat>(desc_.Format)) / 8;
    std::memcpy(bytes_.data() + size_t{pitch_} * y + size_t{x} * bytes, &value, bytes);
  }
  // The raw storage includes the row padding, so a comparison over several rows has to step by
  // pitch().
  std::vector<uint8_t>& bytes() { return bytes_; }
  uint32_t pitch() const { return pitch_; }
  int locks() const { return locks_; }

 private:
  // Private, so a surface cannot live on the stack or be deleted by a test; its lifetime goes
  // through the reference count.
  ~MemorySurface() override = default;
  D3DSURFACE_DESC desc_{};
  uint32_t pitch_ = 0;
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
};

// A texture of memory surfaces, halving each level.
class MemoryTexture final : public IDirect3DTexture9 {
 public:
  MemoryTexture(uint32_t width, uint32_t height, uint32_t levels, D3DFORMAT format) {
    // Each side stops at 1 instead of reaching 0: a 4 x 2 texture with three levels gets 4 x 2, 2
    // x 1 and 1 x 1.
    for (uint32_t i = 0; i < levels; ++i)
      levels_.push_back(ComPtr<MemorySurface>::Adopt(
          new MemorySurface(std::max(width >> i, 1u), std::max(height >> i, 1u), format)));
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  uint32_t GetLevelCount() override { return static_cast<uint32_t>(levels_.size()); }
  // Does nothing, so a level's pixels change only when a test or a helper writes them.
  void GenerateMipSubLevels() override {}
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override {
    // A level out of range throws from at() here and in the lock methods, while GetSurfaceLevel
    // answers with an error code.
    return levels_.at(level)->GetDesc(desc);
  }
  HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it. The surface is the level
    // itself, not a copy, so writing to it changes the texture.
    levels_[level]->AddRef();
    *surface = levels_[level].get();
    return D3D_OK;
  }
  HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override {
    // Each level keeps its own lock count, so two levels can be locked at the same time, as when
    // one is filtered into the next.
    return levels_.at(level)->LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect(uint32_t level) override { return levels_.at(level)->UnlockRect(); }
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }
  // Borrowed pointer without an added reference; it is good only while the texture lives.
  MemorySurface* Level(uint32_t i) { return levels_.at(i).get(); }

 private:
  ~MemoryTexture() override = default;
  std::vector<ComPtr<MemorySurface>> levels_;
};

// Hands a newly created object to a ComPtr, deducing its type, so that it is released when the
// test leaves its scope, also after a failed ASSERT.
template <class T>
ComPtr<T> Make(T* object) {
  return ComPtr<T>::Adopt(object);
}

// Loads one A8R8G8B8 pixel into a 1 x 1 surface of `format` and reads it back.
uint32_t Convert(uint32_t argb, D3DFORMAT format) {
  auto surface = Make(new MemorySurface(1, 1, format));
  // Plain memory has no description of its own, so the source rectangle tells the loader the size
  // and the 4 before it gives the bytes per row.
  const RECT rect{0, 0, 1, 1};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, &argb, D3DFMT_A8R8G8B8, 4,
                                      nullptr, &rect, D3DX_FILTER_NONE, 0),
            D3D_OK);
  return surface->At(0, 0);
}

TEST(D3DXImage, ConversionsRoundToTheNearestValue) {
  struct Case {
    uint32_t argb;
    D3DFORMAT format;
    uint32_t stored;
  };
  // The same byte can round differently by field width: 4 x 63 / 255 = 0.99 gives 1 in six-bit
  // green, while 4 x 31 / 255 = 0.49 gives 0 in five-bit green. One-bit alpha turns at the middle:
  // 0x7F is 0.498 and gives 0, 0x80 is 0.502 and gives 1. Formats with an unused X field get it
  // filled with ones.
  const Case cases[] = {
      {0x80FF8000, D3DFMT_A8R8G8B8, 0x80FF8000},
      {0x80FF8000, D3DFMT_X8R8G8B8, 0xFFFF8000},
      {0x00123456, D3DFMT_R8G8B8, 0x123456},
      // 0x80 = 128: 128 x 31 / 255 = 15.56 -> 16 (truncation would keep 15); 0x04 -> 0, 0x05 -> 1.
      {0xFF800405, D3DFMT_R5G6B5, (16u << 11) | (1u << 5) | 1u},
      {0xFF800405, D3DFMT_X1R5G5B5, 0x8000u | (16u << 10) | (0u << 5) | 1u},
      {0x7F800405, D3DFMT_A1R5G5B5, (16u << 10) | 1u},
      {0x80800405, D3DFMT_A1R5G5B5, 0x8000u | (16u << 10) | 1u},
      {0x88880809, D3DFMT_A4R4G4B4, 0x8801u},  // 0x88 -> 8, 0x08 -> 0, 0x09 -> 1
      {0x12404040, D3DFMT_L8, 0x40},
      {0x12FF0000, D3DFMT_L8, 54},  // luminance of pure red, 0.2126 x 255
      {0x12345678, D3DFMT_A8, 0x12},
      {0x12404040, D3DFMT_A8L8, 0x1240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.argb << " to format " << std::dec << c.format);
    EXPECT_EQ(Convert(c.argb, c.format), c.stored);
  }
}

TEST(D3DXImage, SurfaceToSurfaceConvertsBothWays) {
  auto wide = Make(new MemorySurface(2, 1, D3DFMT_A8R8G8B8));
  wide->Set(0, 0, 0xFFFF0000);
  wide->Set(1, 0, 0x8000FF00);
  auto narrow = Make(new MemorySurface(2, 1, D3DFMT_A4R4G4B4));
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(narrow.get(), nullptr, nullptr, wide.get(), nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            D3D_OK);
  EXPECT_EQ(narrow->At(0, 0), 0xFF00u);
  // Alpha 0x80 becomes 128 x 15 / 255 = 7.53, rounded to 8.
  EXPECT_EQ(narrow->At(1, 0), 0x80F0u);
  auto back = Make(new MemorySurface(2, 1, D3DFMT_A8R8G8B8));
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(back.get(), nullptr, nullptr, narrow.get(), nullptr, nullptr,
                                       D3DX_DEFAULT, 0),
            D3D_OK);
  EXPECT_EQ(back->At(0, 0), 0xFFFF0000u);
  // A four-bit value widens by 17, so alpha 8 comes back as 136 = 0x88, not the 0x80 it began as.
  // The sizes are equal, so the default filter leaves the pixels as they are.
  EXPECT_EQ(back->At(1, 0), 0x8800FF00u);
  // The sources are counted too: a helper has to unlock the surface it reads as well as the one it
  // writes.
  EXPECT_EQ(wide->locks() + narrow->locks() + back->locks(), 0);
}

TEST(D3DXImage, ColourKeyMakesMatchingOpaquePixelsTransparentBlack) {
  // The second pixel differs from the key in alpha alone, which shows that the comparison covers
  // all four channels.
  const uint32_t pixels[4] = {0xFFFF00FF, 0x80FF00FF, 0xFF00FF00, 0xFFFF00FF};
  auto surface = Make(new MemorySurface(4, 1, D3DFMT_A8R8G8B8));
  const RECT rect{0, 0, 4, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, pixels, D3DFMT_A8R8G8B8, 16,
                                      nullptr, &rect, D3DX_FILTER_NONE, 0xFFFF00FF),
            D3D_OK);
  EXPECT_EQ(surface->At(0, 0), 0u);
  EXPECT_EQ(surface->At(1, 0), 0x80FF00FFu);  // not opaque: no match
  EXPECT_EQ(surface->At(2, 0), 0xFF00FF00u);
  EXPECT_EQ(surface->At(3, 0), 0u);
}

TEST(D3DXImage, FiltersScaleAsTheirKindSays) {
  // 4 x 1 source: red, green, blue, white; loaded into 2 x 1 and 8 x 1.
  const uint32_t source[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const RECT whole{0, 0, 4, 1};
  struct Case {
    uint32_t filter;
    uint32_t width;
    std::vector<uint32_t> expected;
  };
  // Without a filter, pixels are copied one to one: a narrower surface crops, and a wider one gets
  // zeros past the source, not its old fill. Halving with POINT takes source pixels 1 and 3,
  // because sample centres fall at 1.0 and 3.0. LINEAR then sits midway between two pixels, so red
  // and green give 127.5, rounded to 0x80. At width 8, sample 0 is 0.75 red and 0.25 white, so
  // green and blue become 63.75, rounded to 0x40.
  const Case cases[] = {
      {D3DX_FILTER_NONE, 2, {0xFFFF0000, 0xFF00FF00}},
      {D3DX_FILTER_NONE, 6, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0, 0}},
      {D3DX_FILTER_POINT, 2, {0xFF00FF00, 0xFFFFFFFF}},
      {D3DX_FILTER_LINEAR, 2, {0xFF808000, 0xFF8080FF}},
      {D3DX_FILTER_BOX, 2, {0xFF808000, 0xFF8080FF}},
      {D3DX_FILTER_TRIANGLE, 2, {0xFF808000, 0xFF8080FF}},
      {D3DX_FILTER_POINT, 8, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF,
                              0xFFFFFFFF, 0xFFFFFFFF}},
      // Sample 0 of 8 sits at source x = -0.25: wrapping blends in the white of the far edge,
      // mirroring stays red.
      {D3DX_FILTER_LINEAR, 8, {0xFFFF4040, 0xFFBF4000, 0xFF40BF00, 0xFF00BF40, 0xFF0040BF,
                               0xFF4040FF, 0xFFBFBFFF, 0xFFFFBFBF}},
      {D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR_U, 8,
       {0xFFFF0000, 0xFFBF4000, 0xFF40BF00, 0xFF00BF40, 0xFF0040BF, 0xFF4040FF, 0xFFBFBFFF,
        0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter 0x" << std::hex << c.filter << " width " << std::dec << c.width);
    auto surface = Make(new MemorySurface(c.width, 1, D3DFMT_A8R8G8B8));
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, source, D3DFMT_A8R8G8B8,
                                        16, nullptr, &whole, c.filter, 0),
              D3D_OK);
    // The row is gathered first so that a failure prints all its pixels beside the expected ones.
    std::vector<uint32_t> got;
    for (uint32_t x = 0; x < c.width; ++x) got.push_back(surface->At(x, 0));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(D3DXImage, RectanglesPlaceAndPickPixels) {
  // The source's pixel (1, 1) goes to dest (2, 0); nothing else of the dest changes.
  const uint32_t source[4] = {1, 2, 3, 0xFF123456};
  auto surface = Make(new MemorySurface(4, 2, D3DFMT_A8R8G8B8));
  // Right and bottom are exclusive: both rectangles cover exactly one pixel.
  const RECT from{1, 1, 2, 2};
  const RECT to{2, 0, 3, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, &to, source, D3DFMT_A8R8G8B8, 8,
                                      nullptr, &from, D3DX_FILTER_NONE, 0),
            D3D_OK);
  EXPECT_EQ(surface->At(2, 0), 0xFF123456u);
  // The neighbours to the left and below still hold the constructor's fill.
  EXPECT_EQ(surface->At(1, 0), 0xCDCDCDCDu);
  EXPECT_EQ(surface->At(2, 1), 0xCDCDCDCDu);

  // The right edge 5 passes the surface's width of 4; the call is refused, not clipped.
  const RECT outside{3, 0, 5, 1};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, &outside, source, D3DFMT_A8R8G8B8, 8,
                                      nullptr, &from, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  // Left equals right, so the rectangle has no width, which is an error too and not a load of
  // nothing.
  const RECT empty{1, 0, 1, 1};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, &empty, source, D3DFMT_A8R8G8B8, 8,
                                      nullptr, &from, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8,
                                      nullptr, &from, 9, 0),
            D3DERR_INVALIDCALL);
  // A locked MemorySurface also answers D3DERR_INVALIDCALL, so a lock left behind by one refused
  // call could pass for the next refusal. The zero count rules that out.
  EXPECT_EQ(surface->locks(), 0);
}

TEST(D3DXImage, DxtFileIntoDxtSurfaceCopiesTheBlocks) {
  image_test::Bytes blocks(16 * 2);
  // 13 is odd, so the 32 bytes all differ modulo 256, and a swapped or shifted block cannot go
  // unnoticed.
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 13 + 1);
  const image_test::Bytes file = image_test::MakeDds({0x4, 0x35545844, 0, {}}, 8, 4, 1, 0, blocks);
  auto surface = Make(new MemorySurface(8, 4, D3DFMT_DXT5));
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface.get(), nullptr, nullptr, file.data(),
                                            static_cast<uint32_t>(file.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.Format, D3DFMT_DXT5);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  // 8 x 4 pixels make a single row of two 16-byte blocks, so these 32 bytes end before the row
  // padding.
  EXPECT_EQ(0, std::memcmp(surface->bytes().data(), blocks.data(), 32));

  // Into a colour surface the blocks are decoded.
  auto colour = Make(new MemorySurface(8, 4, D3DFMT_A8R8G8B8));
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(colour.get(), nullptr, nullptr, surface.get(), nullptr,
                                       nullptr, D3DX_FILTER_NONE, 0),
            D3D_OK);
  // Four bytes for each of the 8 x 4 pixels, which gives the decoder rows of 32 bytes.
  std::vector<uint8_t> decoded(8 * 4 * 4);
  platform::image::DecodeDxt(platform::image::PixelFormat::Dxt5, blocks.data(), 32, 8, 4,
                             decoded.data(), 32);
  uint32_t expected;
  // Pixel (5, 2) starts at (2 x 8 + 5) x 4 = 84 and belongs to the second block, so a loader that
  // decoded only the first would fail.
  std::memcpy(&expected, decoded.data() + (2 * 8 + 5) * 4, 4);
  EXPECT_EQ(colour->At(5, 2), expected);
}

TEST(D3DXImage, DamagedFileFailsWithInvalidDataAndAReason) {
  image_test::BmpLayout layout;
  layout.bits = 8;
  layout.palette = {0, 0xFFFFFF};
  // The palette has two entries, so index 7 points past its end.
  layout.rows = {{0, 1, 7}, {0, 0, 0}};
  const image_test::Bytes file = image_test::MakeBmp(layout);
  auto surface = Make(new MemorySurface(3, 2, D3DFMT_A8R8G8B8));
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface.get(), nullptr, nullptr, file.data(),
                                            static_cast<uint32_t>(file.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_NE(platform::gfx::LastImageError().find("palette index 7"), std::string::npos)
      << platform::gfx::LastImageError();

  D3DXIMAGE_INFO info{};
  // Ten bytes are fewer than the 14 of a BMP file header.
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), 10, &info), D3DXERR_INVALIDDATA);
  // The whole file still describes itself although its pixels cannot be loaded: asking for the
  // info does not trip over the bad index.
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info),
            D3D_OK);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.Format, D3DFMT_P8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  // The successful call has cleared the message of the failure before it.
  EXPECT_TRUE(platform::gfx::LastImageError().empty());
}

TEST(D3DXImage, FilterTextureBoxFiltersEachLevelFromTheOneAbove) {
  auto texture = Make(new MemoryTexture(4, 2, 3, D3DFMT_A8R8G8B8));
  MemorySurface* top = texture->Level(0);
  // The left 2 x 2 pixels average (0 + 4 + 8 + 12) / 4 = 6. On the right, alpha averages 127.5,
  // rounded to 0x80, while the colour stays 0xFF because transparent pixels count in full.
  const uint32_t pixels[8] = {0xFF000000, 0xFF040404, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFF080808, 0xFF0C0C0C, 0x00FFFFFF, 0x00FFFFFF};
  for (uint32_t i = 0; i < 8; ++i) top->Set(i % 4, i / 4, pixels[i]);
  ASSERT_EQ(D3DXFilterTexture(texture.get(), nullptr, 0, D3DX_DEFAULT), D3D_OK);
  EXPECT_EQ(texture->Level(1)->At(0, 0), 0xFF060606u);
  EXPECT_EQ(texture->Level(1)->At(1, 0), 0x80FFFFFFu);
  // Level 1's alphas give (255 + 128) / 2 = 191.5, rounded to 0xC0. Averaging all eight top pixels
  // would give 191.25 and so 0xBF, which is how this value shows that each level is built from the
  // one above.
  EXPECT_EQ(texture->Level(2)->At(0, 0), 0xC0838383u);
  // The levels are 0 to 2, so 3 is no source level. The next call fails because levels of
  // different sizes cannot be made without a filter.
  EXPECT_EQ(D3DXFilterTexture(texture.get(), nullptr, 3, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(texture.get(), nullptr, 0, D3DX_FILTER_NONE), D3DERR_INVALIDCALL);
}

// One round trip: a surface of surfaceFormat is saved as format, and the file then reports
// readFormat. The two differ where the file stores another layout, such as a PNG widening R5G6B5
// to eight bits per channel. JPG is the inexact case, being lossy.
struct SavedFile {
  D3DXIMAGE_FILEFORMAT format;
  D3DFORMAT surfaceFormat;
  D3DFORMAT readFormat;  // what the saved file says about itself
  bool exact;           // pixels come back unchanged
};

TEST(D3DXImage, SavedSurfacesReadBackInEveryFileFormat) {
  const SavedFile cases[] = {
      {D3DXIFF_BMP, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, true},
      {D3DXIFF_DIB, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true},
      {D3DXIFF_PNG, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true},
      {D3DXIFF_PNG, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, true},
      {D3DXIFF_JPG, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false},
      {D3DXIFF_DDS, D3DFMT_R5G6B5, D3DFMT_R5G6B5, true},
      {D3DXIFF_DDS, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true},
  };
  for (const SavedFile& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.format << " from format " << c.surfaceFormat);
    auto surface = Make(new MemorySurface(5, 4, c.surfaceFormat));
    for (uint32_t y = 0; y < 4; ++y) {
      // 0xF81F has red and blue at 31 and green at 0. These ends of the range widen to 0xFF and 0
      // and narrow back without loss.
      for (uint32_t x = 0; x < 5; ++x) surface->Set(x, y, c.surfaceFormat == D3DFMT_R5G6B5 ? 0xF81F : 0x80FF8040);
    }
    // Exclusive edges again: 3 x 2 pixels, the size the info has to report.
    const RECT part{1, 1, 4, 3};
    ID3DXBuffer* raw = nullptr;
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&raw, c.format, surface.get(), nullptr, &part), D3D_OK);
    // Owned from here on, so the buffer is released even if an ASSERT below leaves the test early.
    ComPtr<ID3DXBuffer> buffer = ComPtr<ID3DXBuffer>::Adopt(raw);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(buffer->GetBufferPointer(), buffer->GetBufferSize(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Format, c.readFormat);
    // DIB is saved in a form that reads back as BMP.
    EXPECT_EQ(info.ImageFileFormat, c.format == D3DXIFF_DIB ? D3DXIFF_BMP : c.format);

    // The same size as the saved part, so loading without a filter fills each pixel.
    auto back = Make(new MemorySurface(3, 2, c.surfaceFormat));
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(back.get(), nullptr, nullptr, buffer->GetBufferPointer(),
                                              buffer->GetBufferSize(), nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    if (c.exact) {
      // The X8 surface was set with 0x80 in its unused byte, but loading fills that byte with
      // 0xFF.
      const uint32_t expected = c.surfaceFormat == D3DFMT_R5G6B5 ? 0xF81F
                                : c.surfaceFormat == D3DFMT_X8R8G8B8 ? 0xFFFF8040 : 0x80FF8040;
      for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(back->At(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(D3DXImage, SaveToFileWritesTheWholeFileAndLeavesNoPart) {
  test_support::TempFolder folder;
  auto surface = Make(new MemorySurface(2, 2, D3DFMT_X8R8G8B8));
  const std::string path = (folder.path() / "shot.bmp").string();
  // Widens char by char, which is right for a path in plain ASCII.
  const std::wstring wide(path.begin(), path.end());
  ASSERT_EQ(D3DXSaveSurfaceToFile(wide.c_str(), D3DXIFF_BMP, surface.get(), nullptr, nullptr), D3D_OK);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 54 is the 14-byte file header plus the 40-byte info header. Two 24-bit pixels take 6 bytes,
  // padded to 8 per row, so the file has 70 bytes.
  EXPECT_EQ(file.size(), 54u + 8 * 2);
  EXPECT_FALSE(std::ifstream(path + ".part").good());
  // The path runs through shot.bmp, a file and not a folder, so nothing can be created there.
  const std::wstring missing = wide + L"/no/such/folder.bmp";
  EXPECT_TRUE(FAILED(D3DXSaveSurfaceToFile(missing.c_str(), D3DXIFF_BMP, surface.get(), nullptr, nullptr)));
  // TGA is refused as a format to save in, even though the path itself can be written.
  EXPECT_EQ(D3DXSaveSurfaceToFile(wide.c_str(), D3DXIFF_TGA, surface.get(), nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

TEST(D3DXImage, SavedTextureDdsKeepsEveryLevel) {
  auto texture = Make(new MemoryTexture(4, 4, 3, D3DFMT_L8));
  // Marks the first pixel of each level with 10, 11 and 12, so a level that is missing or out of
  // order shows.
  for (uint32_t level = 0; level < 3; ++level) texture->Level(level)->Set(0, 0, 10 + level);
  ID3DXBuffer* raw = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&raw, D3DXIFF_DDS, texture.get(), nullptr), D3D_OK);
  ComPtr<ID3DXBuffer> buffer = ComPtr<ID3DXBuffer>::Adopt(raw);
  platform::image::Image image;
  std::string error;
  // Decoded with the image library directly, since the test needs each level's bytes and not only
  // the file's info.
  ASSERT_TRUE(platform::image::DecodeImage(
      {static_cast<const uint8_t*>(buffer->GetBufferPointer()), buffer->GetBufferSize()}, image, error))
      << error;
  ASSERT_EQ(image.mipLevels, 3u);
  EXPECT_EQ(image.format, platform::image::PixelFormat::L8);
  for (uint32_t level = 0; level < 3; ++level) EXPECT_EQ(image.Level(0, level).bytes[0], 10 + level);

  // A BMP holds a single image, and the width of 4 shows that it is the top level. Reusing raw
  // loses nothing, because buffer still owns the first result until the assignment below replaces
  // it.
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&raw, D3DXIFF_BMP, texture.get(), nullptr), D3D_OK);
  buffer = ComPtr<ID3DXBuffer>::Adopt(raw);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(buffer->GetBufferPointer(), buffer->GetBufferSize(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
}

}  // namespace
