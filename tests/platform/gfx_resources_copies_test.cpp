// Copies between resources with Direct3D's rules: StretchRect's filters and allowed pairs,
// ColorFill rectangles, UpdateSurface, UpdateTexture and GetRenderTargetData, and the calls
// Direct3D refuses, which must leave the destination as it was.
#include <cstring>
#include <vector>

#include "tests/platform/gfx_resources_fixture.h"

namespace gfx_resources_test {
namespace {

// Pixels of a 32-bit surface kept in memory (plain surfaces, texture levels).
std::vector<uint32_t> Pixels(IDirect3DSurface9* surface) {
  return ReadSurface(surface);
}

// Pixels are given row by row, `width` to a row, for a surface of 4-byte pixels. The asserts
// inside return from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
// test as well.
void Write(IDirect3DSurface9* surface, const std::vector<uint32_t>& pixels, uint32_t width) {
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Rows are stepped by Pitch, which may exceed width * 4. With width 4, i = 6 gives row 1,
    // column 2, so the pixel lands at Pitch + 8.
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + (i / width) * locked.Pitch + (i % width) * 4,
                &pixels[i], 4);
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
}

// Two pixels, black and white, are stretched to four with each filter into separate rows, and then
// an unscaled part of the back buffer is copied into a texture.
TEST_F(GfxResources, StretchRectPointRepeatsAndLinearBlends) {
  ComPtr<IDirect3DSurface9> source;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                 source.put(), nullptr),
            D3D_OK);
  ASSERT_NO_FATAL_FAILURE(Write(source.get(), {kBlack, 0xFFFFFFFF}, 2));
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
  // Blue appears in neither source pixel, so a pixel the stretches should not touch can be told
  // from one they wrote.
  ASSERT_EQ(device_->ColorFill(back.get(), nullptr, kBlue), D3D_OK);
  // Right and bottom edges are exclusive: this is row 0, columns 0 to 3. The linear stretch gets
  // row 1, so one read of the back buffer covers both.
  const platform::win::RECT pointRow{0, 0, 4, 1};
  const platform::win::RECT linearRow{0, 1, 4, 2};
  ASSERT_EQ(device_->StretchRect(source.get(), nullptr, back.get(), &pointRow, D3DTEXF_POINT),
            D3D_OK);
  ASSERT_EQ(device_->StretchRect(source.get(), nullptr, back.get(), &linearRow, D3DTEXF_LINEAR),
            D3D_OK);
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // Destination centres 0.5, 1.5, 2.5 and 3.5 are halved to source positions 0.25, 0.75, 1.25 and
  // 1.75. Point filtering takes the pixel they fall in: 0, 0, 1, 1.
  EXPECT_EQ(pixels[0], kBlack);
  EXPECT_EQ(pixels[1], kBlack);
  EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[3], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[4], kBlue);  // outside the destination rectangle
  // Linear: a quarter and three quarters of the way from black to white inside.
  EXPECT_EQ(pixels[kWidth + 0], kBlack);
  // Source pixel centres sit at 0.5 and 1.5. Position 0.75 is a quarter of the way between them,
  // giving 255 * 0.25 = 63.75, about 0x40; position 1.25 gives 191.25, about 0xBF. The tolerance
  // of 2 leaves room for rounding and filter precision. The outer two pixels lie beyond the
  // centres and take the edge colour.
  EXPECT_TRUE(Near(pixels[kWidth + 1], 0xFF404040, 2)) << std::hex << pixels[kWidth + 1];
  EXPECT_TRUE(Near(pixels[kWidth + 2], 0xFFBFBFBF, 2)) << std::hex << pixels[kWidth + 2];
  EXPECT_EQ(pixels[kWidth + 3], 0xFFFFFFFFu);

  // Render target to render-target texture, a part of it.
  ComPtr<IDirect3DTexture9> texture;
  // The render-target usage matters: a texture level without it is refused as a destination, as
  // the next test checks.
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
  const platform::win::RECT from{0, 0, 2, 2};
  const platform::win::RECT to{2, 2, 4, 4};
  // Green marks the part of the level that the copy must leave alone.
  ASSERT_EQ(device_->ColorFill(level.get(), nullptr, kGreen), D3D_OK);
  // Both rectangles are 2 x 2, so nothing is scaled and no filter is needed.
  ASSERT_EQ(device_->StretchRect(back.get(), &from, level.get(), &to, D3DTEXF_NONE), D3D_OK);
  const std::vector<uint32_t> copied = ReadTarget(level.get());
  EXPECT_EQ(copied[0], kGreen);
  // The level is 4 pixels wide. Its pixel (2, 2) comes from back buffer pixel (0, 0), and (3, 3)
  // comes from (1, 1), the dark grey blended above. Checking both corners also catches a flipped
  // copy.
  EXPECT_EQ(copied[2 * 4 + 2], pixels[0]);
  EXPECT_EQ(copied[3 * 4 + 3], pixels[kWidth + 1]);
}

// The refused calls run one after another, and the surfaces filled beforehand are compared once at
// the end, so a copy that went through despite its error code would still show.
TEST_F(GfxResources, StretchRectRefusesWhatDirect3DRefuses) {
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
  ComPtr<IDirect3DSurface9> plain;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                 plain.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> system;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 system.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
  ComPtr<IDirect3DSurface9> depth;
  ASSERT_EQ(device_->GetDepthStencilSurface(depth.put()), D3D_OK);
  // The two surfaces get different known colours, red and green, so that a copy between them would
  // be visible.
  ASSERT_EQ(device_->ColorFill(back.get(), nullptr, kRed), D3D_OK);
  ASSERT_EQ(device_->ColorFill(plain.get(), nullptr, kGreen), D3D_OK);

  // The back buffer is 16 pixels wide, so a right edge of 17 is one column too far.
  const platform::win::RECT outside{0, 0, 17, 4};
  const platform::win::RECT quarter{0, 0, 2, 2};
  // The surface pointers are borrowed from the ComPtrs above, which outlive the loop. A null
  // rectangle stands for the whole surface.
  struct Case {
    const char* what;
    IDirect3DSurface9* source;
    const platform::win::RECT* sourceRect;
    IDirect3DSurface9* dest;
    const platform::win::RECT* destRect;
    D3DTEXTUREFILTERTYPE filter;
  } cases[] = {
      {"render target to plain surface", back.get(), &quarter, plain.get(), &quarter,
       D3DTEXF_POINT},
      {"plain texture as source", level.get(), nullptr, back.get(), nullptr, D3DTEXF_POINT},
      {"plain texture as destination", plain.get(), nullptr, level.get(), nullptr, D3DTEXF_POINT},
      {"system memory source", system.get(), nullptr, back.get(), nullptr, D3DTEXF_POINT},
      {"depth buffer", depth.get(), nullptr, back.get(), nullptr, D3DTEXF_POINT},
      {"same surface", back.get(), &quarter, back.get(), nullptr, D3DTEXF_POINT},
      {"rectangle outside", back.get(), &outside, back.get(), nullptr, D3DTEXF_POINT},
      {"anisotropic filter", plain.get(), nullptr, back.get(), nullptr, D3DTEXF_ANISOTROPIC},
      {"plain surfaces stretched", plain.get(), &quarter, plain.get(), nullptr, D3DTEXF_POINT},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and `what` names the
  // one that failed.
  for (const Case& c : cases) {
    EXPECT_EQ(device_->StretchRect(c.source, c.sourceRect, c.dest, c.destRect, c.filter),
              D3DERR_INVALIDCALL)
        << c.what;
  }
  EXPECT_EQ(ReadBackBuffer(), std::vector<uint32_t>(kWidth * kHeight, kRed));
  // 16 is the 4 x 4 surface's pixel count. It was the destination of two of the refused calls.
  EXPECT_EQ(Pixels(plain.get()), std::vector<uint32_t>(16, kGreen));
}

TEST_F(GfxResources, ColorFillFillsOnlyTheRectangleOfDefaultPoolSurfaces) {
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
  ASSERT_EQ(device_->ColorFill(back.get(), nullptr, kBlack), D3D_OK);
  // Columns 2 to 4 and rows 3 to 6, so 3 x 4 = 12 pixels turn red. The expected image below covers
  // the whole back buffer, which catches a fill that is shifted, flipped or one pixel too large.
  const platform::win::RECT rect{2, 3, 5, 7};
  ASSERT_EQ(device_->ColorFill(back.get(), &rect, kRed), D3D_OK);
  std::vector<uint32_t> expected(kWidth * kHeight, kBlack);
  for (int y = 3; y < 7; ++y) {
    for (int x = 2; x < 5; ++x) expected[y * kWidth + x] = kRed;
  }
  EXPECT_EQ(ReadBackBuffer(), expected);

  // Levels of plain default-pool textures are filled in memory, in the format's layout.
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
  // The right half, columns 4 to 7. Pixels 3 and 4 of a row are therefore the last one left alone
  // and the first one filled.
  const platform::win::RECT part{4, 0, 8, 8};
  ASSERT_EQ(device_->ColorFill(level.get(), &part, 0xFF0000FF), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // These pixels are 16 bits wide, so the 32-bit reading helper does not fit and the row is read
  // directly.
  const auto* row = static_cast<const uint16_t*>(locked.pBits);
  // The level was never written here, so this also expects a new texture's memory to start as
  // zero.
  EXPECT_EQ(row[3], 0x0000);
  // Blue 255 becomes 31 in the low five bits, 0x001F. Red and green are zero and the format has no
  // alpha to store.
  EXPECT_EQ(row[4], 0x001F);
  ASSERT_EQ(level->UnlockRect(), D3D_OK);
  // Drawing one texel to one pixel shows that the fill also reaches the texture that is sampled,
  // not just the lockable memory. Pixel 7 of row 0 is in the filled half.
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 8, 8), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[7], kBlue);

  // A block-compressed level takes whole blocks of the colour.
  ComPtr<IDirect3DTexture9> blocks;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_DEFAULT, blocks.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> blockLevel;
  ASSERT_EQ(blocks->GetSurfaceLevel(0, blockLevel.put()), D3D_OK);
  ASSERT_EQ(device_->ColorFill(blockLevel.get(), nullptr, 0x8000FF00), D3D_OK);
  // A left edge of 1 cuts through a 4 x 4 block, which cannot be partly filled.
  const platform::win::RECT offGrid{1, 0, 4, 4};
  EXPECT_EQ(device_->ColorFill(blockLevel.get(), &offGrid, kRed), D3DERR_INVALIDCALL);
  // Rows 8 to 15 lie below the first quad, so the two draws do not overlap.
  ASSERT_EQ(DrawTexture(blocks.get(), 0, 8, 8, 16), D3D_OK);
  // Row 9, column 1 shows texel (1, 1), which lies inside the refused red rectangle, so green here
  // proves both the first fill and the refusal. The colour's alpha of 0x80 does not show because
  // the back buffer format has no alpha.
  EXPECT_EQ(ReadBackBuffer()[9 * kWidth + 1], kGreen);

  // Refused: outside, system memory, depth; nothing changes.
  const platform::win::RECT outside{10, 10, 17, 12};
  EXPECT_EQ(device_->ColorFill(back.get(), &outside, kGreen), D3DERR_INVALIDCALL);
  ComPtr<IDirect3DSurface9> system;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 system.put(), nullptr),
            D3D_OK);
  EXPECT_EQ(device_->ColorFill(system.get(), nullptr, kGreen), D3DERR_INVALIDCALL);
  // A new system-memory surface is expected to read as zero, so any other value means the refused
  // fill wrote to it.
  EXPECT_EQ(Pixels(system.get()), std::vector<uint32_t>(16, 0));
  ComPtr<IDirect3DSurface9> depth;
  ASSERT_EQ(device_->GetDepthStencilSurface(depth.put()), D3D_OK);
  EXPECT_EQ(device_->ColorFill(depth.get(), nullptr, kGreen), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->ColorFill(nullptr, nullptr, kGreen), D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, UpdateSurfaceCopiesSystemMemoryIntoTheDefaultPool) {
  ComPtr<IDirect3DSurface9> source;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 source.put(), nullptr),
            D3D_OK);
  std::vector<uint32_t> pattern(16);
  // Each pixel carries its own index in the low byte, so a wrong result tells which source pixel
  // ended up there.
  for (uint32_t i = 0; i < 16; ++i) pattern[i] = 0xFF000000 | i;
  ASSERT_NO_FATAL_FAILURE(Write(source.get(), pattern, 4));

  ComPtr<IDirect3DSurface9> plain;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                 plain.put(), nullptr),
            D3D_OK);
  const platform::win::RECT part{1, 1, 3, 3};
  // The point is the top-left corner in the destination, and the size comes from the source
  // rectangle. The 2 x 2 part therefore covers columns 2 and 3 of rows 0 and 1, just reaching the
  // right edge.
  const platform::win::POINT at{2, 0};
  ASSERT_EQ(device_->UpdateSurface(source.get(), &part, plain.get(), &at), D3D_OK);
  std::vector<uint32_t> expected(16, 0);
  // Index is y * 4 + x: source (1, 1) is 5 and goes to (2, 0), which is 2; source (2, 2) is 10 and
  // goes to (3, 1), which is 7. The other pixels keep the zeros a new surface starts with.
  expected[2] = pattern[5];
  expected[3] = pattern[6];
  expected[6] = pattern[9];
  expected[7] = pattern[10];
  EXPECT_EQ(Pixels(plain.get()), expected);

  // Into a render target, through OpenGL.
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                        target.put(), nullptr),
            D3D_OK);
  // With no rectangle and no point, the whole source goes to the top-left corner.
  ASSERT_EQ(device_->UpdateSurface(source.get(), nullptr, target.get(), nullptr), D3D_OK);
  EXPECT_EQ(ReadTarget(target.get()), pattern);

  // Refused: wrong pools, another format, a destination too small; nothing changes.
  ComPtr<IDirect3DSurface9> other;
  // X8R8G8B8 has the same pixel size as A8R8G8B8, yet the copy must be refused because
  // UpdateSurface does not convert between formats.
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                 other.put(), nullptr),
            D3D_OK);
  // A 2 x 2 part placed at (3, 3) would end at column and row 5 of a 4 x 4 surface. It must be
  // refused, not clipped.
  const platform::win::POINT tooFar{3, 3};
  // The source is in the default pool here; in the next call the destination is in system memory.
  EXPECT_EQ(device_->UpdateSurface(plain.get(), nullptr, target.get(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateSurface(source.get(), nullptr, source.get(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateSurface(source.get(), nullptr, other.get(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateSurface(source.get(), &part, plain.get(), &tooFar), D3DERR_INVALIDCALL);
  EXPECT_EQ(Pixels(plain.get()), expected);
}

TEST_F(GfxResources, UpdateTextureMatchesLevelsBySize) {
  ComPtr<IDirect3DTexture9> source;
  // A level count of 0 asks for the full chain: 8, 4, 2 and 1 pixels wide, four levels.
  ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, source.put(),
                                   nullptr),
            D3D_OK);
  // One colour per level, so the colour found in a destination shows which source level it came
  // from.
  const D3DCOLOR colors[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
  for (uint32_t level = 0; level < 4; ++level) {
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(source->GetSurfaceLevel(level, surface.put()), D3D_OK);
    const uint32_t size = 8 >> level;
    ASSERT_NO_FATAL_FAILURE(
        Write(surface.get(), std::vector<uint32_t>(size * size, colors[level]), size));
  }
  // A 4x4 destination of two levels takes source levels 1 and 2.
  ComPtr<IDirect3DTexture9> dest;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, dest.put(),
                                   nullptr),
            D3D_OK);
  // Source levels larger than the destination's top level are skipped, here just the 8 x 8 one.
  ASSERT_EQ(device_->UpdateTexture(source.get(), dest.get()), D3D_OK);
  for (uint32_t level = 0; level < 2; ++level) {
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(dest->GetSurfaceLevel(level, surface.put()), D3D_OK);
    const uint32_t size = 4 >> level;
    // Level 0 must be 4 x 4 green and level 1 must be 2 x 2 blue, hence the offset of one into the
    // colours.
    EXPECT_EQ(Pixels(surface.get()), std::vector<uint32_t>(size * size, colors[level + 1]));
  }
  // Into a render-target texture, sampled afterwards.
  ComPtr<IDirect3DTexture9> target;
  // At 8 x 8 with a single level, the match is source level 0, so red is expected and the smaller
  // source levels go unused.
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, target.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(device_->UpdateTexture(source.get(), target.get()), D3D_OK);
  ASSERT_EQ(DrawTexture(target.get(), 0, 0, 8, 8), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[0], kRed);

  // Refused: a default-pool source, too few source levels, another format.
  ComPtr<IDirect3DTexture9> deep;
  ASSERT_EQ(device_->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, deep.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DTexture9> shallow;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, shallow.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DTexture9> other;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, other.put(),
                                   nullptr),
            D3D_OK);
  EXPECT_EQ(device_->UpdateTexture(dest.get(), deep.get()), D3DERR_INVALIDCALL);
  // The sizes match at 2 x 2, but the destination also has a 1 x 1 level for which this source has
  // no counterpart.
  EXPECT_EQ(device_->UpdateTexture(shallow.get(), deep.get()), D3DERR_INVALIDCALL);
  // This destination has the size and level count of the one that worked above; the format is what
  // gets it refused.
  EXPECT_EQ(device_->UpdateTexture(source.get(), other.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateTexture(nullptr, dest.get()), D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, GetRenderTargetDataReadsIntoSystemMemoryOnly) {
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  // One pixel, since right and bottom are exclusive. It has to be cleared after the full blue
  // clear, which would otherwise cover it.
  const D3DRECT corner{0, 0, 1, 1};
  ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  ComPtr<IDirect3DSurface9> copy;
  // Size and format must equal the back buffer's, because the call neither scales nor converts.
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, copy.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(device_->GetRenderTargetData(back.get(), copy.get()), D3D_OK);
  const std::vector<uint32_t> pixels = Pixels(copy.get());
  // Green first and blue last fixes the row order: an upside-down read would put the green pixel
  // at index 15 * 16 = 240.
  EXPECT_EQ(pixels[0], kGreen);
  EXPECT_EQ(pixels[1], kBlue);
  EXPECT_EQ(pixels[kWidth * kHeight - 1], kBlue);

  // This and the next two surfaces each differ from the working `copy` in one property: size,
  // pool, then format.
  ComPtr<IDirect3DSurface9> small;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 small.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> defaultPool;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8,
                                                 D3DPOOL_DEFAULT, defaultPool.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> otherFormat;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, otherFormat.put(), nullptr),
            D3D_OK);
  EXPECT_EQ(device_->GetRenderTargetData(back.get(), small.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderTargetData(back.get(), defaultPool.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderTargetData(back.get(), otherFormat.get()), D3DERR_INVALIDCALL);
  // `copy` is a plain system-memory surface, not a render target, so it cannot be the source.
  EXPECT_EQ(device_->GetRenderTargetData(copy.get(), otherFormat.get()), D3DERR_INVALIDCALL);
  // Two of the refused calls had this surface as destination, and it must still hold the zeros it
  // was created with.
  EXPECT_EQ(Pixels(otherFormat.get()), std::vector<uint32_t>(kWidth * kHeight, 0));
}

}  // namespace
}  // namespace gfx_resources_test
