// Textures: mip chains and cube faces, automatic mip generation, locks and their misuse, the
// pools Direct3D 9Ex allows, textures filled on another thread, and textures outliving the
// device.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/platform/gfx_resources_fixture.h"

namespace gfx_resources_test {
namespace {

// Every pixel of an A8R8G8B8 texture level (or of the rectangle) set to `color`.
HRESULT Paint(IDirect3DTexture9* texture, uint32_t level, D3DCOLOR color,
              const platform::win::RECT* rect = nullptr) {
  // Asking for the description first gives the level's size when no rectangle is passed, and makes
  // a bad level number fail before anything is locked.
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(level, &desc);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = texture->LockRect(level, &locked, rect, 0);
  if (FAILED(hr)) return hr;
  // LockRect has accepted the rectangle by now, and the tests below show it refusing empty and
  // out-of-range ones, so these differences are positive. The loops start at 0 in both cases
  // because the returned pointer already refers to the rectangle's first pixel.
  const uint32_t width = rect ? rect->right - rect->left : desc.Width;
  const uint32_t height = rect ? rect->bottom - rect->top : desc.Height;
  for (uint32_t y = 0; y < height; ++y) {
    // Pitch counts bytes and may exceed width * 4, so the row offset is added to a byte pointer
    // before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (uint32_t x = 0; x < width; ++x) row[x] = color;
  }
  // The unlock's result is the function's result, so a caller sees success only when the write was
  // also completed.
  return texture->UnlockRect(level);
}

TEST_F(GfxResources, MipLevelsHaveHalvingSizesAndAreSampledByDistance) {
  ComPtr<IDirect3DTexture9> texture;
  // A level count of 0 asks for the full chain. Each side halves until it reaches 1 and then stays
  // there, which is why 2x1 is followed by 1x1.
  ASSERT_EQ(device_->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
  const uint32_t sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
  for (uint32_t level = 0; level < 4; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, sizes[level][0]);
    EXPECT_EQ(desc.Height, sizes[level][1]);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
  }
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(texture->GetSurfaceLevel(4, surface.put()), D3DERR_INVALIDCALL);

  // Each level gets its own colour, so the colour of a drawn pixel names the level it was sampled
  // from.
  ASSERT_EQ(Paint(texture.get(), 0, kRed), D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 1, kGreen), D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 2, kBlue), D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 3, 0xFFFFFF00), D3D_OK);
  // Point filtering between levels picks one level instead of blending two, which the exact colour
  // comparisons below rely on.
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // The level follows from how many texels fall on one pixel. 8x4 texels over 8x4 pixels is 1 to
  // 1, giving level 0; over 4x2 pixels it is 2 to 1, giving level 1; over 2x1 pixels it is 4 to 1,
  // giving level 2.
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 8, 4), D3D_OK);   // level 0
  ASSERT_EQ(DrawTexture(texture.get(), 0, 8, 4, 10), D3D_OK);  // level 1
  ASSERT_EQ(DrawTexture(texture.get(), 8, 8, 10, 9), D3D_OK);  // level 2
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_EQ(pixels[1 * kWidth + 1], kRed);
  EXPECT_EQ(pixels[8 * kWidth + 1], kGreen);
  EXPECT_EQ(pixels[8 * kWidth + 9], kBlue);

  // A level written through its surface is sampled too.
  ASSERT_EQ(texture->GetSurfaceLevel(1, surface.put()), D3D_OK);
  // Level 1 was painted green and has already been drawn. Turning blue therefore requires a write
  // through the surface to reach the texture's own level and to cause a fresh upload. The level is
  // 4x2, hence the loop limits.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 4; ++x) row[x] = kBlue;
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 8, 4, 10), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[8 * kWidth + 1], kBlue);
}

// Direct3D hands out one surface per level: a render target set every frame must not make a new
// object each time, and a surface the caller still holds stays usable after its texture is gone.
TEST_F(GfxResources, ALevelsSurfaceIsOneObjectThatOutlivesItsTexture) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(8, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> first, again, other;
  ASSERT_EQ(texture->GetSurfaceLevel(0, first.put()), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, again.put()), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(1, other.put()), D3D_OK);
  // Two requests for level 0 must return the same pointer, while level 1 has an object of its own.
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), other.get());
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(other->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);

  ASSERT_EQ(Paint(texture.get(), 0, kGreen), D3D_OK);
  // After these two resets the test holds only surfaces and no longer the texture. The lock below
  // must still find the pixels that were painted through the texture, so a surface has to keep its
  // storage alive by itself.
  again.reset();
  texture.reset();
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(first->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits), kGreen);
  EXPECT_EQ(first->UnlockRect(), D3D_OK);
}

TEST_F(GfxResources, AutomaticMipmapsAreMadeFromLevelZero) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  // Although a full chain is generated, only level 0 is reported, because the generated levels are
  // not open to the caller.
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  // Columns alternate red and blue: the 1x1 level is their mean, any single texel is not.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 4; ++x) row[x] = x % 2 ? kBlue : kRed;
  }
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  texture->GenerateMipSubLevels();
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);
  // Squeezing 4x4 texels into one pixel is a ratio of 4 to 1, which selects level 2, the 1x1
  // level. Averaging 255 and 0 gives 127.5 for red and for blue, which may round either way, so
  // the comparison allows a small difference from 0x80.
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 1, 1), D3D_OK);
  EXPECT_TRUE(Near(ReadBackBuffer()[0], 0xFF800080, 2)) << std::hex << ReadBackBuffer()[0];

  ComPtr<IDirect3DTexture9> refused;
  // Automatic generation is refused together with an explicit count of 3 levels, and below also
  // for a texture in system memory.
  EXPECT_EQ(device_->CreateTexture(4, 4, 3, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, refused.put(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                   D3DPOOL_SYSTEMMEM, refused.put(), nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, CubeFacesAreSeparateImages) {
  ComPtr<IDirect3DCubeTexture9> cube;
  ASSERT_EQ(device_->CreateCubeTexture(4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, cube.put(),
                                       nullptr),
            D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  // An edge of 4 gives levels of 4, 2 and 1.
  EXPECT_EQ(cube->GetLevelCount(), 3u);
  // Writes the face number into the low bits of the colour, so face 3 holds 0xFF000003. Only level
  // 1 is written, which is 2x2, so a copy that mixed up faces or levels would show a wrong number
  // when read back.
  for (uint32_t face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 1, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      row[0] = row[1] = 0xFF000000 | face;
    }
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 1), D3D_OK);
  }
  // Level by level into a default-pool cube, then back through each face's surface.
  ComPtr<IDirect3DCubeTexture9> device;
  ASSERT_EQ(device_->CreateCubeTexture(4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, device.put(),
                                       nullptr),
            D3D_OK);
  // The copy runs from the system-memory cube to the default-pool cube, the direction
  // UpdateTexture works in, and must carry the faces' lower levels along, not just level 0.
  ASSERT_EQ(device_->UpdateTexture(cube.get(), device.get()), D3D_OK);
  for (uint32_t face = 0; face < 6; ++face) {
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(device->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 1, surface.put()),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xFF000000 | face);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  }
  ComPtr<IDirect3DSurface9> surface;
  // Faces are numbered 0 to 5, so 6 is the first invalid one.
  EXPECT_EQ(device->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, surface.put()),
            D3DERR_INVALIDCALL);
  // A cube and a plain texture do not copy into each other.
  ComPtr<IDirect3DTexture9> plain;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, plain.put(),
                                   nullptr),
            D3D_OK);
  EXPECT_EQ(device_->UpdateTexture(cube.get(), plain.get()), D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, BadLocksAndCreationsFailAndChangeNothing) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 0, kRed), D3D_OK);
  D3DLOCKED_RECT locked{};
  // Each of the three breaks one rule for an 8x8 level: the right edge 9 lies past the width, the
  // left and right edges are equal so nothing is covered, and the left edge is below zero.
  const platform::win::RECT outside{4, 4, 9, 8};
  const platform::win::RECT empty{4, 4, 4, 8};
  const platform::win::RECT negative{-1, 0, 2, 2};
  for (const platform::win::RECT& rect : {outside, empty, negative}) {
    EXPECT_EQ(texture->LockRect(0, &locked, &rect, 0), D3DERR_INVALIDCALL);
    // A refused lock must leave no pointer behind that a caller could write through.
    EXPECT_EQ(locked.pBits, nullptr);
  }
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);  // not locked

  const platform::win::RECT part{2, 2, 4, 4};
  ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), D3D_OK);
  // The second attempt uses its own structure because `locked` still holds the pointer of the open
  // lock, which the next write goes through.
  D3DLOCKED_RECT second{};
  EXPECT_EQ(texture->LockRect(0, &second, nullptr, 0), D3DERR_INVALIDCALL);  // locked twice
  *static_cast<uint32_t*>(locked.pBits) = kGreen;
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 8, 8), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_EQ(pixels[2 * kWidth + 2], kGreen);  // the lock's offset
  // Pixel (3, 2) lies inside the locked rectangle but was not written. It must keep its red, so a
  // lock may not clear or replace the area it covers.
  EXPECT_EQ(pixels[2 * kWidth + 3], kRed);
  EXPECT_EQ(pixels[7 * kWidth + 7], kRed);

  // Block-compressed locks stay on the 4x4 grid.
  ComPtr<IDirect3DTexture9> blocks;
  // A height of 6 is not a multiple of 4, so the last row of blocks is only partly used. This
  // gives the edge case for the rectangles below.
  ASSERT_EQ(device_->CreateTexture(8, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, blocks.put(),
                                   nullptr),
            D3D_OK);
  const platform::win::RECT offGrid{2, 0, 4, 4};
  // The bottom edge 6 is off the 4x4 grid but accepted because it is the level's own edge. The
  // left edge 2 of the other rectangle is neither on the grid nor at an edge.
  const platform::win::RECT toEdge{4, 4, 8, 6};
  EXPECT_EQ(blocks->LockRect(0, &locked, &offGrid, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(blocks->LockRect(0, &locked, &toEdge, 0), D3D_OK);
  // The pitch of a compressed level counts a row of blocks: 8 pixels are two blocks, and a DXT1
  // block takes 8 bytes, so 16.
  EXPECT_EQ(locked.Pitch, 16);
  ASSERT_EQ(blocks->UnlockRect(0), D3D_OK);

  // Combinations that must be refused. An 8x8 texture has at most four levels (8, 4, 2, 1), so
  // five is too many. A render target needs the default pool and an uncompressed format, and depth
  // formats are refused for textures both with and without the depth usage.
  struct Creation {
    uint32_t width, height, levels, usage;
    D3DFORMAT format;
    D3DPOOL pool;
  } refused[] = {
      {8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},  // no managed pool on 9Ex
      {0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
      {8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},  // longer than the full chain
      {8, 8, 1, 0, D3DFMT_P8, D3DPOOL_DEFAULT},
      {8, 8, 1, 0, D3DFMT_D16, D3DPOOL_DEFAULT},
      {8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
      {8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT},
      {8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT},
  };
  for (const Creation& c : refused) {
    ComPtr<IDirect3DTexture9> made;
    EXPECT_EQ(device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool,
                                     made.put(), nullptr),
              D3DERR_INVALIDCALL)
        << c.format << " pool " << c.pool;
    // After a failure the output pointer must still be empty, so a caller cannot mistake a refused
    // creation for a texture.
    EXPECT_FALSE(made);
  }
  // The other arguments are the ones that succeeded at the top of this test, so the refusal comes
  // from passing a shared-handle pointer that is not null.
  int shared = 0;
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   &shared),
            D3DERR_INVALIDCALL);
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                 surface.put(), nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, TexturesMadeAndFilledOnAnotherThreadDrawOnTheDevicesThread) {
  ComPtr<IDirect3DTexture9> texture;
  ComPtr<IDirect3DSurface9> plain;
  // Both results start as failures, so a step the loader never reaches is reported as failed. The
  // loader records its results instead of asserting, because an ASSERT there would only leave the
  // lambda and the test would carry on.
  HRESULT made = E_FAIL;
  HRESULT filled = E_FAIL;
  std::thread loader([&] {
    made = device_->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, texture.put(),
                                  nullptr);
    if (FAILED(made)) return;
    D3DLOCKED_RECT locked{};
    filled = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(filled)) return;
    for (int y = 0; y < 4; ++y) {
      // R5G6B5 texels are 16 bits wide, so the row is addressed as uint16_t. 0x07E0 sets the six
      // green bits and nothing else, which reads back as full green.
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 4; ++x) row[x] = 0x07E0;  // green
    }
    filled = texture->UnlockRect(0);
    if (SUCCEEDED(filled)) {
      filled = device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                    plain.put(), nullptr);
    }
    // Only the top-left 2x2 pixels are filled, so the checks at the end can tell the filled part,
    // column 1, from the untouched part, column 3.
    const platform::win::RECT corner{0, 0, 2, 2};
    if (SUCCEEDED(filled)) filled = device_->ColorFill(plain.get(), &corner, kBlue);
  });
  // The join must come before the results and the two pointers are read, since the loader writes
  // them without any other synchronisation.
  loader.join();
  ASSERT_EQ(made, D3D_OK);
  ASSERT_EQ(filled, D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kGreen);
  // The plain surface filled there reaches the back buffer here.
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
  // The destination is as large as the source, 4x4, so the copy is not scaled and pixel (x, 0) of
  // the surface lands on pixel (x, 0) of the back buffer. It replaces the green quad drawn there
  // before.
  const platform::win::RECT same{0, 0, 4, 4};
  ASSERT_EQ(device_->StretchRect(plain.get(), nullptr, back.get(), &same, D3DTEXF_POINT), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_EQ(pixels[1], kBlue);
  EXPECT_EQ(pixels[3], 0xFF000000u);  // the rest of the new surface is zero
}

TEST_F(GfxResources, LoaderWritesWhileTheDeviceDrawsNeverTearALevel) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 0, kRed), D3D_OK);
  // Atomic because one thread sets it while the other polls it in its loop condition.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint32_t round = 0; !stop; ++round) {
      // Paint keeps the level locked while it writes all sixteen pixels, so a draw that meets it
      // half-written must use the last complete upload. Alternating two colours makes a mixture of
      // old and new pixels visible.
      if (FAILED(Paint(texture.get(), 0, round % 2 ? kGreen : kBlue))) break;
    }
  });
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Whole uploads only: all sixteen pixels show the same colour.
    for (int y = 0; y < 4; ++y) {
      // The pixels are compared with the first one and not with a fixed colour, because which
      // colour was uploaded last depends on how the threads happened to run. Red, blue and green
      // are all valid, but a mix is not.
      for (int x = 0; x < 4; ++x) ASSERT_EQ(pixels[y * kWidth + x], pixels[0]);
    }
  }
  // The flag must be set before the join or the writer would never finish, and the join must come
  // before `texture` is destroyed because the writer uses it by reference.
  stop = true;
  writer.join();
}

// A level is uploaded only when it was written since the last upload; one still locked when a draw
// samples it keeps its last upload then, and must be uploaded at the first draw after it is
// unlocked, although nothing marks it written again.
TEST_F(GfxResources, ALevelLockedAcrossADrawIsUploadedAtTheFirstDrawAfterItsUnlock) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 0, kRed), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kRed);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The whole level is overwritten while the lock stays open. The draw that follows must still
  // show red, so new bytes in memory do not count until the unlock.
  for (int y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 4; ++x) row[x] = kGreen;
  }
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kRed);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  // The first draw proves that the skipped upload is made up for after the unlock. The second
  // proves that the green stays when nothing has been written in between.
  for (int draw = 0; draw < 2; ++draw) {
    ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
    EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kGreen) << "draw " << draw;
  }
  // A read-only lock writes nothing: the next draw still shows the same.
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kGreen);
}

// A draw tells its own device's textures from others' without a lock: one whose device is gone is
// not sampled by the device made after it, even where the new device takes the old one's place.
TEST_F(GfxResources, ATextureOfADeviceThatIsGoneIsNotSampledByTheNextDevice) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(Paint(texture.get(), 0, kRed), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);  // has its OpenGL texture now
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], kRed);
  // The test keeps its reference to the texture while it gives up the device, and the next line
  // makes a new one on the same window.
  device_.reset();
  ASSERT_EQ(CreateDeviceOnWindow(&params_), D3D_OK);
  ASSERT_EQ(DrawTexture(nullptr, 0, 0, 4, 4), D3D_OK);
  // Records what this device draws when no texture is set. The expected result is measured here
  // because a foreign texture must behave exactly like none.
  const uint32_t untextured = ReadBackBuffer()[kWidth + 1];
  // Wipes the quad just drawn. Otherwise a second draw that put nothing on screen would leave the
  // old pixels in place and pass the check.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[kWidth + 1], untextured);
}

TEST_F(GfxResources, ResourcesOutlivingTheirDeviceFailTheirCalls) {
  ComPtr<IDirect3DTexture9> texture;
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  // Created lockable, so the refused lock further down can only be due to the missing device and
  // not to the kind of surface.
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1,
                                        target.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);  // has its OpenGL texture now
  D3DLOCKED_RECT locked{};
  // The lock is deliberately left open while the device goes away, so that the unlock itself is
  // made without a device.
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  device_.reset();
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  // The description belongs to the resource and needs no device, so it is still returned with the
  // original size and usage.
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
}

}  // namespace
}  // namespace gfx_resources_test
