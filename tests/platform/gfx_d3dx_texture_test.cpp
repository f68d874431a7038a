// D3DX texture creation on the headless device: D3DX's choice of size, level count and format,
// textures made from image files (scaled, colour-keyed, mip levels made or taken from the file,
// DXT blocks kept) and cube maps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "tests/platform/image_test_files.h"
#include "tests/support/headless_device.h"

namespace {

using image_test::Bytes;

// Exercises D3DX texture creation on a real headless device, from explicit parameters and from
// image bytes held in memory. SetUp gives each test a new 64 x 48 device; the test then makes a
// texture, hands the raw pointer to a ComPtr and checks the description, the locked texels or the
// error code. Several tests share the 3 x 2 bitmap of SmallBmp, whose odd width shows rounding and
// whose magenta column serves the colour key. The DXT and cube tests build DDS bytes with known
// contents and compare them after loading.
class D3DXTexture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 48)); }

  // Level `level` of `texture` as 32-bit words, row by row.
  static std::vector<uint32_t> ReadLevel(IDirect3DTexture9* texture, uint32_t level) {
    D3DSURFACE_DESC desc{};
    // These checks are EXPECT, not ASSERT, because a fatal gtest assertion can only be used in a
    // function returning void.
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out;
    // The rectangle starts zeroed, so a lock that yields no pointer gives an empty vector, and the
    // caller's comparison fails instead of reading through null.
    if (!locked.pBits) return out;
    for (uint32_t y = 0; y < desc.Height; ++y) {
      for (uint32_t x = 0; x < desc.Width; ++x) {
        uint32_t v;
        // Rows are Pitch bytes apart, which may exceed Width * 4. The step of 4 means this works
        // for 32-bit formats only.
        std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        out.push_back(v);
      }
    }
    texture->UnlockRect(level);
    return out;
  }

  // 3 x 2 top-down 24-bit BMP: red, magenta, blue / green, magenta, white.
  static Bytes SmallBmp() {
    image_test::BmpLayout layout;
    layout.height = -2;
    // The bytes of each pixel run blue, green, red, so 0, 0, 255 is red. Magenta stands at (1, 0)
    // and (1, 1), the middle column.
    layout.rows = {{0, 0, 255, 255, 0, 255, 255, 0, 0}, {0, 255, 0, 255, 0, 255, 255, 255, 255}};
    return image_test::MakeBmp(layout);
  }
};

TEST_F(D3DXTexture, CreateTextureFillsInDefaultSizeLevelsAndFormat) {
  IDirect3DTexture9* raw = nullptr;
  // D3DX_DEFAULT as the level count asks for the whole mip chain, and D3DFMT_UNKNOWN leaves the
  // format to D3DX. The longer side decides the count: 64, 32, 16, 8, 4, 2, 1 makes seven levels.
  ASSERT_EQ(D3DXCreateTexture(device_, 64, 16, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM, &raw),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture = ComPtr<IDirect3DTexture9>::Adopt(raw);
  EXPECT_EQ(texture->GetLevelCount(), 7u);  // 64 x 16 down to 1 x 1
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 16u);

  // The check rewrites these variables in place, so they carry both the request and the answer. A
  // width of 0 counts as not given and takes its value from the height.
  uint32_t width = 0, height = 100, levels = 0;
  D3DFORMAT format = D3DFMT_DXT1;
  ASSERT_EQ(D3DXCheckTextureRequirements(device_, &width, &height, &levels, 0, &format, D3DPOOL_DEFAULT),
            D3D_OK);
  EXPECT_EQ(width, height);  // the default side follows the given one
  // The format may come back changed if the device cannot hold DXT1, so the exact size is tested
  // only when it was kept: 100 is 25 blocks of 4 pixels.
  if (format == D3DFMT_DXT1) {
    EXPECT_EQ(width, 100u);  // already whole blocks
  }

  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  // Twice the device limit has to be cut down to the limit and still succeed, not be refused.
  width = caps.MaxTextureWidth * 2;
  height = 1;
  levels = 1;
  format = D3DFMT_X8R8G8B8;
  ASSERT_EQ(D3DXCheckTextureRequirements(device_, &width, &height, &levels, 0, &format, D3DPOOL_DEFAULT),
            D3D_OK);
  EXPECT_EQ(width, caps.MaxTextureWidth);
}

TEST_F(D3DXTexture, FromFileSizesFollowTheDefaults) {
  const Bytes file = SmallBmp();
  struct Case {
    uint32_t width, height;
    uint32_t expectWidth, expectHeight;
  };
  // The source is 3 x 2. D3DX_DEFAULT and 0 round each side up to a power of two, so 3 becomes 4
  // and 2 stays. The NONPOW2 and FROM_FILE values keep 3 x 2, and an explicit 6 x 4 is taken as
  // given.
  const Case cases[] = {
      {D3DX_DEFAULT, D3DX_DEFAULT, 4, 2},
      {0, 0, 4, 2},
      {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 3, 2},
      {D3DX_FROM_FILE, D3DX_FROM_FILE, 3, 2},
      {6, 4, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    IDirect3DTexture9* raw = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<uint32_t>(file.size()),
                                                  c.width, c.height, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  &info, nullptr, &raw),
              D3D_OK);
    ComPtr<IDirect3DTexture9> texture = ComPtr<IDirect3DTexture9>::Adopt(raw);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.expectWidth);
    EXPECT_EQ(desc.Height, c.expectHeight);
    // The info describes the file, not the texture, so it stays 3 x 2 and 24-bit in every case,
    // even when the texture is 6 x 4 with alpha.
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  }
}

TEST_F(D3DXTexture, FromFileKeysOutTheColourAndMakesMipLevels) {
  const Bytes file = SmallBmp();
  IDirect3DTexture9* raw = nullptr;
  // Keeping the file's size lets D3DX_FILTER_NONE copy pixels unscaled, so exact values can be
  // compared. The key carries full alpha because pixels of a 24-bit file count as opaque.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<uint32_t>(file.size()),
                                                D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                                                D3DX_FILTER_POINT, 0xFFFF00FF, nullptr, nullptr, &raw),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture = ComPtr<IDirect3DTexture9>::Adopt(raw);
  ASSERT_EQ(texture->GetLevelCount(), 2u);  // 3 x 2, 1 x 1
  // Both magenta pixels, at indices 1 and 4, turn into 0, which is transparent black; the others
  // gain an alpha of 0xFF.
  EXPECT_EQ(ReadLevel(texture.get(), 0),
            (std::vector<uint32_t>{0xFFFF0000, 0, 0xFF0000FF, 0xFF00FF00, 0, 0xFFFFFFFF}));
  // The point filter picks the source's middle pixel (1, 1) for the 1 x 1 level.
  EXPECT_EQ(ReadLevel(texture.get(), 1), (std::vector<uint32_t>{0}));
}

TEST_F(D3DXTexture, FromFileInTheDefaultPoolCanBeReadBack) {
  const Bytes file = SmallBmp();
  IDirect3DTexture9* raw = nullptr;
  // In Direct3D 9 a default-pool texture without dynamic usage cannot be locked, so ReadLevel is
  // no use here and the read-back goes through saving.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<uint32_t>(file.size()),
                                                D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                D3DX_DEFAULT, 0, nullptr, nullptr, &raw),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture = ComPtr<IDirect3DTexture9>::Adopt(raw);
  ID3DXBuffer* saved = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&saved, D3DXIFF_DDS, texture.get(), nullptr), D3D_OK);
  // No ComPtr owns this buffer, so its reference is given up by hand.
  saved->Release();
}

TEST_F(D3DXTexture, DxtFileWithMipsKeepsItsBlocks) {
  // 8 x 8 DXT1 with four levels: 4 + 1 + 1 + 1 blocks.
  Bytes blocks(8 * 7);
  // Multiplying by the odd number 11 makes all 56 bytes differ modulo 256, so a block copied from
  // the wrong offset shows up.
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 11 + 3);
  const Bytes file = image_test::MakeDds({0x4, 0x31545844, 0, {}}, 8, 8, 4, 0, blocks);
  IDirect3DTexture9* raw = nullptr;
  D3DXIMAGE_INFO info{};
  // D3DX_FROM_FILE as the level count takes the four levels stored in the file.
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      device_, file.data(), static_cast<uint32_t>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
      D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
      nullptr, &raw);
  ASSERT_EQ(hr, D3D_OK);
  ComPtr<IDirect3DTexture9> texture = ComPtr<IDirect3DTexture9>::Adopt(raw);
  EXPECT_EQ(info.MipLevels, 4u);
  EXPECT_EQ(info.Format, D3DFMT_DXT1);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  if (desc.Format != D3DFMT_DXT1) GTEST_SKIP() << "the device holds no DXT1 textures";
  ASSERT_EQ(texture->GetLevelCount(), 4u);
  // A DXT1 block takes 8 bytes. Level 0 has 2 x 2 blocks, 32 bytes, and the 4 x 4, 2 x 2 and 1 x 1
  // levels take one block each, at 32, 40 and 48.
  const size_t offsets[4] = {0, 32, 40, 48};
  const size_t sizes[4] = {32, 8, 8, 8};
  for (uint32_t level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
    // Pitch spans a row of blocks, not of pixels. Level 0 has two such rows of 16 bytes, compared
    // separately because the pitch may be larger; the other levels have one row.
    if (level == 0) {
      EXPECT_EQ(0, std::memcmp(bits, &blocks[0], 16));
      EXPECT_EQ(0, std::memcmp(bits + locked.Pitch, &blocks[16], 16));
    } else {
      EXPECT_EQ(0, std::memcmp(bits, &blocks[offsets[level]], sizes[level]));
    }
    texture->UnlockRect(level);
  }
}

TEST_F(D3DXTexture, CubeFileFillsEveryFace) {
  // 4 x 4 A8R8G8B8 faces, one level, face n filled with colour 0xFF0000nn.
  Bytes data;
  for (uint8_t face = 0; face < 6; ++face) {
    // In memory the order is blue, green, red, alpha, so the face number lands in the lowest byte
    // of the little-endian word.
    for (int i = 0; i < 16; ++i) data.insert(data.end(), {face, 0, 0, 0xFF});
  }
  const Bytes file = image_test::MakeDds({0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 4, 4, 1,
                                         0xFE00, data);
  IDirect3DCubeTexture9* raw = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_, file.data(), static_cast<uint32_t>(file.size()),
                                                    D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &raw),
            D3D_OK);
  ComPtr<IDirect3DCubeTexture9> cube = ComPtr<IDirect3DCubeTexture9>::Adopt(raw);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  for (uint32_t face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t v;
    // Row 3, byte 12 is the last texel of the 4 x 4 face, so a face filled only in part is likely
    // to be caught.
    std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + locked.Pitch * 3 + 12, 4);
    EXPECT_EQ(v, 0xFF000000u | face);
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }

  // A flat image is no cube map.
  const Bytes flat = SmallBmp();
  // The variable still holds the first cube's pointer, which the ComPtr owns. The failing call
  // must overwrite it with null.
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_, flat.data(), static_cast<uint32_t>(flat.size()),
                                                    D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &raw),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(D3DXTexture, DamagedFileMakesNoTexture) {
  Bytes file = SmallBmp();
  // A BMP has a 14-byte file header and an info header of at least 40 bytes, so 40 bytes end
  // inside the headers, before any pixel.
  file.resize(40);
  // A non-null start value proves that the failing call itself writes null. The pointer is only
  // compared, never followed.
  IDirect3DTexture9* raw = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<uint32_t>(file.size()),
                                                D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &raw),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(raw, nullptr);
  EXPECT_FALSE(platform::gfx::LastImageError().empty());
}

}  // namespace
