// Texture formats: locked memory keeps Direct3D's layout through uploads, every format samples
// to the colour Direct3D gives, and the Direct3D object answers format checks from the same
// table.
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/gfx_resources_fixture.h"

namespace gfx_resources_test {
namespace {

// One row of the format table shared by the tests below. The length of `texel` also serves as the
// byte size of a pixel or block, so pitches and row counts are worked out from it.
struct FormatCase {
  const char* name;
  D3DFORMAT format;
  std::vector<uint8_t> texel;  // one pixel, or one 4x4 block
  D3DCOLOR sampled;            // what a texture of it draws as, 0xAARRGGBB
  // Largest difference allowed per channel. The float formats need 1 because 0.5 * 255 = 127.5 may
  // become 127 or 128.
  int tolerance;
};

// Texel bytes are in memory order, lowest byte first. For A4R4G4B4, {0x0F, 0x8F} is 0x8F0F: alpha
// 8, red 15, green 0, blue 15. Widening repeats each nibble, which gives 0x88FF00FF. A format
// added here is picked up by the byte, sampling and format check tests.
std::vector<FormatCase> FormatCases() {
  return {
      {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x10, 0x20, 0x40, 0x80}, 0x80402010, 0},
      {"X8R8G8B8", D3DFMT_X8R8G8B8, {0x10, 0x20, 0x40, 0x00}, 0xFF402010, 0},
      {"R5G6B5", D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF, 0},
      {"X1R5G5B5", D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000, 0},
      {"A1R5G5B5", D3DFMT_A1R5G5B5, {0x1F, 0x00}, 0x000000FF, 0},
      {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x0F, 0x8F}, 0x88FF00FF, 0},
      {"R8G8B8", D3DFMT_R8G8B8, {0x10, 0x20, 0x40}, 0xFF402010, 0},
      {"A8", D3DFMT_A8, {0x80}, 0x80000000, 0},
      {"L8", D3DFMT_L8, {0x40}, 0xFF404040, 0},
      {"A8L8", D3DFMT_A8L8, {0x40, 0x80}, 0x80404040, 0},
      {"A4L4", D3DFMT_A4L4, {0x8F}, 0x88FFFFFF, 0},
      // Red 1023, blue 1023, alpha 1 of 3.
      {"A2B10G10R10", D3DFMT_A2B10G10R10, {0xFF, 0x03, 0xF0, 0x7F}, 0x55FF00FF, 0},
      // Alpha 0x80, red 7 of 7, green 0, blue 3 of 3.
      {"A8R3G3B2", D3DFMT_A8R3G3B2, {0xE3, 0x80}, 0x80FF00FF, 0},
      // Half 0.5 and float 0.25; the missing channels sample as 1.
      {"R16F", D3DFMT_R16F, {0x00, 0x38}, 0xFF80FFFF, 1},
      {"R32F", D3DFMT_R32F, {0x00, 0x00, 0x80, 0x3E}, 0xFF40FFFF, 1},
      // Blocks of one colour: end point red (DXT1), white with explicit alpha 8 of 15 (DXT2/3),
      // green with interpolated alpha 0x80 (DXT4/5).
      {"DXT1", D3DFMT_DXT1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, 0xFFFF0000, 0},
      {"DXT2", D3DFMT_DXT2, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  //
                             0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       0x88FFFFFF, 0},
      {"DXT3", D3DFMT_DXT3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  //
                             0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       0x88FFFFFF, 0},
      {"DXT4", D3DFMT_DXT4, {0x80, 0x00, 0, 0, 0, 0, 0, 0,  //
                             0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
       0x8000FF00, 0},
      {"DXT5", D3DFMT_DXT5, {0x80, 0x00, 0, 0, 0, 0, 0, 0,  //
                             0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
       0x8000FF00, 0},
  };
}

// Tells whether a table entry's texel is a 4 x 4 block or one pixel. A block-compressed format
// added to the table must be added here too, or its sizes are computed per pixel.
bool Compressed(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
         format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

// Fills a w x h level of `format` with copies of `texel` (per pixel, or per block).
void FillLevel(IDirect3DTexture9* texture, uint32_t level, const FormatCase& c, uint32_t width,
               uint32_t height) {
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK) << c.name;
  const bool blocks = Compressed(c.format);
  // Sizes round up to whole blocks, so a 2 x 2 level still takes (2 + 3) / 4 = 1 block.
  const uint32_t columns = blocks ? (width + 3) / 4 : width;
  const uint32_t rows = blocks ? (height + 3) / 4 : height;
  for (uint32_t y = 0; y < rows; ++y) {
    // For compressed formats, Pitch is the distance between rows of blocks, each covering four
    // lines of pixels.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (uint32_t x = 0; x < columns; ++x) {
      std::memcpy(row + x * c.texel.size(), c.texel.data(), c.texel.size());
    }
  }
  ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
}

TEST_F(GfxResources, EveryFormatKeepsItsLockedBytesAcrossUploads) {
  // The full chain from 8 has levels of 8, 4, 2 and 1 pixels, so compressed formats are also
  // tested on levels smaller than a block.
  constexpr uint32_t kSize = 8;
  for (const FormatCase& c : FormatCases()) {
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 0, 0, c.format, D3DPOOL_DEFAULT,
                                     texture.put(), nullptr),
              D3D_OK)
        << c.name;
    EXPECT_EQ(texture->GetLevelCount(), 4u) << c.name;
    // A byte pattern over every level, then a draw (which uploads), then the bytes again.
    std::vector<std::pair<std::vector<uint8_t>, size_t>> written;  // bytes, row bytes
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
      const uint32_t size = kSize >> level;
      const bool blocks = Compressed(c.format);
      // At 8 x 8, DXT1 has 2 blocks of 8 bytes, 16 bytes a row and 2 rows; R5G6B5 also has 16
      // bytes a row, but 8 rows.
      const size_t rowBytes =
          blocks ? ((size + 3) / 4) * c.texel.size() : size * c.texel.size();
      const size_t rows = blocks ? (size + 3) / 4 : size;
      std::vector<uint8_t> bytes(rowBytes * rows);
      // Because 7 is odd, the values repeat only after 256 bytes, so swapped or shifted rows show
      // up. Adding the level makes the same offset differ between levels.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + level);
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK) << c.name;
      // Rows are expected without padding, even where that leaves an odd size: the 1 x 1 level of
      // R8G8B8 must report 3, not 4.
      EXPECT_EQ(static_cast<size_t>(locked.Pitch), rowBytes) << c.name << " level " << level;
      ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
      // Fill takes its own lock through these lambdas, so the lock used for the pitch check had to
      // be released first.
      Fill([&](D3DLOCKED_RECT* l) { return texture->LockRect(level, l, nullptr, 0); },
           [&] { return texture->UnlockRect(level); }, bytes, rowBytes);
      // Appended in level order, so that the level number is the index when the bytes are compared
      // later.
      written.emplace_back(bytes, rowBytes);
    }
    // Only the upload matters here; the drawn colours are checked in the next test.
    ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK) << c.name;
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
      const auto& [bytes, rowBytes] = written[level];
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      // Comparing row by row follows the pitch and lets a failure name the level and row.
      for (size_t row = 0; row * rowBytes < bytes.size(); ++row) {
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch,
                              &bytes[row * rowBytes], rowBytes),
                  0)
            << c.name << " level " << level << " row " << row;
      }
      ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
  }
}

TEST_F(GfxResources, EveryFormatSamplesAsDirect3DDoes) {
  // Drawn into an A8R8G8B8 render target so that alpha can be read back too.
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                        0, target.put(), nullptr),
            D3D_OK);
  // DrawTexture draws into whichever target is set, and this one stays set for the whole loop. The
  // fixture's back buffer is X8R8G8B8 and would lose the alpha.
  ASSERT_EQ(device_->SetRenderTarget(0, target.get()), D3D_OK);
  for (const FormatCase& c : FormatCases()) {
    ComPtr<IDirect3DTexture9> texture;
    // 4 x 4 is exactly one block for the compressed formats and 16 equal pixels for the others.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_DEFAULT, texture.put(),
                                     nullptr),
              D3D_OK)
        << c.name;
    ASSERT_NO_FATAL_FAILURE(FillLevel(texture.get(), 0, c, 4, 4));
    // Refilling each time removes the previous format's quad, so a draw that did nothing cannot
    // pass on old pixels. None of the table's expected colours equals this one.
    ASSERT_EQ(device_->ColorFill(target.get(), nullptr, 0x12345678), D3D_OK);
    // Four texels over four pixels, columns and rows 2 to 5, so each pixel shows one texel.
    ASSERT_EQ(DrawTexture(texture.get(), 2, 2, 6, 6), D3D_OK) << c.name;
    const std::vector<uint32_t> pixels = ReadTarget(target.get());
    // ReadTarget returns an empty vector if it cannot make its copy surface, so the size is
    // checked before indexing.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    // Pixel (3, 3) lies inside the quad, away from its edges. Near compares alpha along with the
    // colours.
    EXPECT_TRUE(Near(pixels[3 * kWidth + 3], c.sampled, c.tolerance))
        << c.name << ": " << std::hex << pixels[3 * kWidth + 3] << " wanted " << c.sampled;
    EXPECT_EQ(pixels[1 * kWidth + 1], 0x12345678u) << c.name;  // outside the quad
  }
}

TEST_F(GfxResources, FormatChecksFollowWhatTheDeviceCanMake) {
  // Each row is one question to CheckDeviceFormat and its exact answer. The same format can pass
  // or fail depending on usage and resource type: D24S8 is accepted as a depth surface but not as
  // a depth texture.
  struct Case {
    uint32_t usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
  } cases[] = {
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A4L4, D3D_OK},
      {0, D3DRTYPE_CUBETEXTURE, D3DFMT_DXT1, D3D_OK},
      {0, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_D16, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R16F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
  };
  // Adapter 0 and an X8R8G8B8 display format stay fixed, so the answer depends just on the three
  // values in the row.
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type,
                                      c.format),
              c.expected)
        << "format " << c.format << " usage " << c.usage << " type " << c.type;
  }
  // Whatever the check accepts as a texture can be created as one.
  for (const FormatCase& c : FormatCases()) {
    // Creation itself is covered by the two tests above, which make default-pool textures from
    // this same table.
    ASSERT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                      c.format),
              D3D_OK)
        << c.name;
  }
  // An unsupported device type is an invalid call, not an unavailable format, although this format
  // passes with the hardware device type.
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                    D3DFMT_A8R8G8B8),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, CapabilitiesReportOneRenderTargetAndEightStages) {
  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.NumSimultaneousRTs, 1u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  // A lower bound, unlike the exact values above, so a larger limit also passes.
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  // The reported maximum can be made; one more cannot.
  ComPtr<IDirect3DTexture9> texture;
  // One row of one-byte pixels in system memory keeps the texture small even at the largest width.
  EXPECT_EQ(device_->CreateTexture(caps.MaxTextureWidth, 1, 1, 0, D3DFMT_L8, D3DPOOL_SYSTEMMEM,
                                   texture.put(), nullptr),
            D3D_OK);
  EXPECT_EQ(device_->CreateTexture(caps.MaxTextureWidth + 1, 1, 1, 0, D3DFMT_L8,
                                   D3DPOOL_SYSTEMMEM, texture.put(), nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace gfx_resources_test
