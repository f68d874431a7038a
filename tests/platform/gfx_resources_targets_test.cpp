// Render targets and depth-stencil surfaces: drawing into a render-target texture and sampling
// it, what binding a target does to the viewport, depth surfaces of the stencil formats, float
// targets, and what a reset keeps.
#include <cstring>
#include <vector>

#include "tests/platform/gfx_resources_fixture.h"

namespace gfx_resources_test {
namespace {

// Exercises render targets and depth-stencil surfaces through the device's public calls, checking
// returned codes, surface descriptions and pixels read back. Solid colours and small quads placed
// on whole pixels let a single sampled pixel tell which surface a clear or draw reached. The
// device's current bindings are the shared state: a clear or draw acts on whatever target and
// depth surface are bound at that moment, so the order of bind, clear, draw and read-back is part
// of what is tested. Tests that draw into a texture first save the back buffer's surface and bind
// it again before sampling the texture.
TEST_F(GfxResources, RenderTargetTextureDrawnIntoIsSampledAfterwards) {
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, texture.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // lives on the GPU

  // The back buffer's surface is fetched before the binding changes, because it is needed again
  // below to show the texture on screen.
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetRenderTarget(0, back.put()), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, level.get()), D3D_OK);
  ComPtr<IDirect3DSurface9> bound;
  ASSERT_EQ(device_->GetRenderTarget(0, bound.put()), D3D_OK);
  // Compares pointers, not contents: the device must hand back the very surface object that was
  // bound.
  EXPECT_EQ(bound.get(), level.get());
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  // The right and bottom edges are exclusive, so this covers columns 0 to 3 of the eight and
  // leaves columns 4 to 7 red.
  const D3DRECT left{0, 0, 4, 8};
  ASSERT_EQ(device_->Clear(1, &left, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  // A draw lands there too.
  ASSERT_EQ(DrawTexture(nullptr, 6, 6, 8, 8), D3D_OK);

  // The texture has to leave the target slot before it is sampled, since reading a surface that is
  // also being drawn into has no defined result.
  ASSERT_EQ(device_->SetRenderTarget(0, back.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 8, 8), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // The 8x8 texture is drawn over 8x8 pixels, so texel (x, y) lands on pixel (x, y), found at y *
  // kWidth + x. Columns 3 and 4 sit on either side of the edge of the partial clear, and (8, 8) is
  // the first pixel outside the quad, which must still be black.
  EXPECT_EQ(pixels[0], kGreen);
  EXPECT_EQ(pixels[3 * kWidth + 3], kGreen);
  EXPECT_EQ(pixels[3 * kWidth + 4], kRed);
  EXPECT_EQ(pixels[7 * kWidth + 7], 0xFFFFFFFFu);  // the white quad
  EXPECT_EQ(pixels[8 * kWidth + 8], kBlack);
}

// Each draw lands in the target and depth surface bound at that draw, however often they change
// between draws: a target drawn into before (its framebuffer made already) after another just
// made, the back buffer between them, and a depth surface swapped for the automatic one.
TEST_F(GfxResources, DrawsLandInTheTargetsBoundAtEachDrawAcrossSwitches) {
  // An ASSERT inside a lambda returns from the lambda only, so the calls below are wrapped in
  // ASSERT_NO_FATAL_FAILURE to stop the test when a creation fails.
  auto renderTexture = [&](ComPtr<IDirect3DTexture9>* texture, ComPtr<IDirect3DSurface9>* level) {
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, texture->put(), nullptr),
              D3D_OK);
    ASSERT_EQ((*texture)->GetSurfaceLevel(0, level->put()), D3D_OK);
  };
  ComPtr<IDirect3DTexture9> first, second;
  ComPtr<IDirect3DSurface9> firstLevel, secondLevel, back, autoDepth, ownDepth;
  ASSERT_NO_FATAL_FAILURE(renderTexture(&first, &firstLevel));
  ASSERT_NO_FATAL_FAILURE(renderTexture(&second, &secondLevel));
  ASSERT_EQ(device_->GetRenderTarget(0, back.put()), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(autoDepth.put()), D3D_OK);
  ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                               0, 0, ownDepth.put(), nullptr),
            D3D_OK);

  // Three targets get their own colour in turn, then the first two are bound again for a draw
  // without a clear. A draw that went to the previously bound target would leave a wrong colour in
  // one of them. The first should end up white in columns 0 to 3 and red in 4 to 7, the second
  // green in 0 to 3 and white in 4 to 7.
  ASSERT_EQ(device_->SetRenderTarget(0, firstLevel.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, secondLevel.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, back.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, firstLevel.get()), D3D_OK);
  ASSERT_EQ(DrawTexture(nullptr, 0, 0, 4, 8), D3D_OK);  // white over the first's left half
  ASSERT_EQ(device_->SetRenderTarget(0, secondLevel.get()), D3D_OK);
  ASSERT_EQ(DrawTexture(nullptr, 4, 0, 8, 8), D3D_OK);  // and the second's right half

  // Depth: the own surface cleared near hides a quad at 0.75; the automatic one cleared far
  // shows it.
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0.75f, 1, kBlue, 0, 0},
                                  {3.5f, -0.5f, 0.75f, 1, kBlue, 0, 0},
                                  {-0.5f, 3.5f, 0.75f, 1, kBlue, 0, 0},
                                  {3.5f, 3.5f, 0.75f, 1, kBlue, 0, 0}};
  ASSERT_EQ(device_->SetRenderTarget(0, back.get()), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  ASSERT_EQ(device_->SetFVF(kTexturedFvf), D3D_OK);
  // Both depth surfaces are cleared before either is drawn with, to 0.5 and to 1.0. The automatic
  // one is left bound, so the first draw below depends on the switch back to the other surface
  // taking effect.
  ASSERT_EQ(device_->SetDepthStencilSurface(ownDepth.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(autoDepth.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The depth surface changes twice within one scene while the colour target stays the same, so a
  // change of depth surface alone must be enough to redirect the next draw.
  ASSERT_EQ(device_->SetDepthStencilSurface(ownDepth.get()), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(autoDepth.get()), D3D_OK);
  // The second quad is moved eight rows down, to rows 8 to 11, so that the hidden and the visible
  // quad leave separate marks and one read-back can judge both.
  TexturedVertex shifted[4];
  for (int i = 0; i < 4; ++i) {
    shifted[i] = quad[i];
    shifted[i].y += 8.0f;
  }
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, shifted, sizeof(TexturedVertex)),
            D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // Depth testing goes off again so that the textured quads drawn further down do not depend on
  // what the depth surface holds.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  std::vector<uint32_t> pixels = ReadBackBuffer();
  // At (1, 1) the quad's depth 0.75 lies behind the stored 0.5, so the black clear remains. At (1,
  // 9) it lies in front of the stored 1.0, so blue is written.
  EXPECT_EQ(pixels[1 * kWidth + 1], kBlack);
  EXPECT_EQ(pixels[9 * kWidth + 1], kBlue);

  // The two textures are shown side by side, the first in columns 0 to 7 and the second in 8 to
  // 15. Column 9 is therefore texel 1 of the second, and column 14 its texel 6.
  ASSERT_EQ(DrawTexture(first.get(), 0, 0, 8, 8), D3D_OK);
  ASSERT_EQ(DrawTexture(second.get(), 8, 0, 16, 8), D3D_OK);
  pixels = ReadBackBuffer();
  const struct {
    int x;
    uint32_t expected;
  } samples[] = {{1, 0xFFFFFFFFu}, {6, kRed}, {9, kGreen}, {14, 0xFFFFFFFFu}};
  for (const auto& sample : samples) {
    EXPECT_EQ(pixels[2 * kWidth + sample.x], sample.expected) << "x " << sample.x;
  }
}

TEST_F(GfxResources, SettingARenderTargetResetsViewportAndScissorToItsSize) {
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateRenderTarget(8, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                        target.put(), nullptr),
            D3D_OK);
  // The offset, width and depth range all differ from what binding the 8x4 target should produce,
  // so a viewport left as it was would fail the checks: X must go from 2 to 0, Width from 4 to 8
  // and MaxZ from 0.5 to 1.
  const D3DVIEWPORT9 small{2, 2, 4, 4, 0.25f, 0.5f};
  ASSERT_EQ(device_->SetViewport(&small), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, target.get()), D3D_OK);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 4u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  platform::win::RECT scissor{};
  ASSERT_EQ(device_->GetScissorRect(&scissor), D3D_OK);
  EXPECT_EQ(scissor.right, 8);
  EXPECT_EQ(scissor.bottom, 4);
  // A viewport has to fit inside the bound target, and 16x16 does not fit in 8x4.
  const D3DVIEWPORT9 tooBig{0, 0, 16, 16, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&tooBig), D3DERR_INVALIDCALL);

  // What cannot be drawn into is refused and the binding stays.
  ComPtr<IDirect3DTexture9> plain;
  // Created with usage 0, so its level is an ordinary colour surface that lacks the render-target
  // usage.
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, plain.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> plainLevel;
  ASSERT_EQ(plain->GetSurfaceLevel(0, plainLevel.put()), D3D_OK);
  ComPtr<IDirect3DSurface9> depth;
  ASSERT_EQ(device_->GetDepthStencilSurface(depth.put()), D3D_OK);
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, plainLevel.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, depth.get()), D3DERR_INVALIDCALL);
  // Slot 1 takes no surface, not even one that is valid in slot 0, but setting it to null
  // succeeds. Slot 0 is the opposite case: it may never be emptied.
  EXPECT_EQ(device_->SetRenderTarget(1, target.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(1, nullptr), D3D_OK);
  EXPECT_EQ(device_->SetDepthStencilSurface(target.get()), D3DERR_INVALIDCALL);
  ComPtr<IDirect3DSurface9> bound;
  ASSERT_EQ(device_->GetRenderTarget(0, bound.put()), D3D_OK);
  EXPECT_EQ(bound.get(), target.get());
}

TEST_F(GfxResources, DepthSurfacesKeepTheirFormatAndCanBeUnbound) {
  ComPtr<IDirect3DSurface9> depth;
  ASSERT_EQ(device_->GetDepthStencilSurface(depth.put()), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);

  // Each round creates a surface, checks its description and binds it. The local pointer ends with
  // the round while the surface is still bound, so from then until the next bind the device's own
  // reference keeps it alive.
  for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}) {
    ComPtr<IDirect3DSurface9> own;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, format, D3DMULTISAMPLE_NONE, 0,
                                                 0, own.put(), nullptr),
              D3D_OK)
        << format;
    ASSERT_EQ(own->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, format);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
    ASSERT_EQ(device_->SetDepthStencilSurface(own.get()), D3D_OK);
    // D16 and D24X8 carry no stencil bits, so a clear that asks for depth and stencil together is
    // refused for them. The other three have eight, four and one stencil bits, and the same call
    // succeeds.
    const bool stencil = format != D3DFMT_D16 && format != D3DFMT_D24X8;
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0),
              stencil ? D3D_OK : D3DERR_INVALIDCALL)
        << format;
  }
  ComPtr<IDirect3DSurface9> own;
  ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                               0, 0, own.put(), nullptr),
            D3D_OK);
  // A colour format is refused for a depth surface even though the size and the other arguments
  // are the same as in the call above.
  EXPECT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_A8R8G8B8,
                                               D3DMULTISAMPLE_NONE, 0, 0, depth.put(), nullptr),
            D3DERR_INVALIDCALL);
  // The depth test uses the bound surface: cleared to 0.5, a quad at 0.75 is hidden.
  ASSERT_EQ(device_->SetDepthStencilSurface(own.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0),
            D3D_OK);
  // Direct3D 9 puts pixel centres at whole coordinates, so edges at -0.5 and 15.5 cover exactly
  // pixels 0 to 15. The sampled pixel (5, 5) is well inside, so black there means the depth test
  // rejected the quad, not that the quad missed it.
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0.75f, 1, kRed, 0, 0},
                                  {15.5f, -0.5f, 0.75f, 1, kRed, 0, 0},
                                  {-0.5f, 15.5f, 0.75f, 1, kRed, 0, 0},
                                  {15.5f, 15.5f, 0.75f, 1, kRed, 0, 0}};
  ASSERT_EQ(device_->SetFVF(kTexturedFvf), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[5 * kWidth + 5], kBlack);

  // With no depth surface bound, asking for one reports that none was found and a depth clear is
  // refused, while a clear of the colour target alone still works.
  ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_EQ(device_->GetDepthStencilSurface(depth.put()), D3DERR_NOTFOUND);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadBackBuffer()[0], kGreen);
}

TEST_F(GfxResources, FloatRenderTargetsHoldTheRedChannel) {
  // The expected bytes are little-endian. 1.0 is 0x3C00 as a 16-bit float, stored as 00 3C, and
  // 0x3F800000 as a 32-bit float, stored as 00 00 80 3F.
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> one;  // 1.0 in the format's memory layout
  } cases[] = {{D3DFMT_R16F, {0x00, 0x3C}}, {D3DFMT_R32F, {0x00, 0x00, 0x80, 0x3F}}};
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetRenderTarget(0, back.put()), D3D_OK);
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT,
                                     texture.put(), nullptr),
              D3D_OK);
    ComPtr<IDirect3DSurface9> level;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level.get()), D3D_OK);
    // The clear colour's red byte 0xFF becomes 1.0 in the target. The second clear then sets
    // columns 2 and 3 to zero, so both ends of the range can be checked in one row.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
    const D3DRECT right{2, 0, 4, 4};
    ASSERT_EQ(device_->Clear(1, &right, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);

    // The target itself is not lockable, so its content is copied to a system-memory surface of
    // the same size and format, which can be locked and read.
    ComPtr<IDirect3DSurface9> copy;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, c.format, D3DPOOL_SYSTEMMEM, copy.put(),
                                                   nullptr),
              D3D_OK);
    ASSERT_EQ(device_->GetRenderTargetData(level.get(), copy.get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(std::memcmp(bytes, c.one.data(), c.one.size()), 0) << c.format;
    const std::vector<uint8_t> zero(c.one.size(), 0);
    // Skips two texels to reach column 2, the first one cleared to zero. That is byte 4 for the
    // 16-bit format and byte 8 for the 32-bit one.
    EXPECT_EQ(std::memcmp(bytes + 2 * c.one.size(), zero.data(), zero.size()), 0) << c.format;
    ASSERT_EQ(copy->UnlockRect(), D3D_OK);

    // Sampled, the missing channels are 1: red 1 gives white, red 0 cyan.
    ASSERT_EQ(device_->SetRenderTarget(0, back.get()), D3D_OK);
    ASSERT_EQ(DrawTexture(texture.get(), 0, 0, 4, 4), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    // Pixel 0 comes from the half with red 1 and pixel 3 from the half with red 0. Green and blue
    // are not stored in the texture, so they must read as 1 in both.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu) << c.format;
    EXPECT_EQ(pixels[3], 0xFF00FFFFu) << c.format;
  }
}

TEST_F(GfxResources, LockableRenderTargetsReadAndWriteBack) {
  ComPtr<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1,
                                        target.put(), nullptr),
            D3D_OK);
  // Fills the surface without binding it as a target. The lock below must then return this colour,
  // so the surface's current content has to reach the memory the lock exposes.
  ASSERT_EQ(device_->ColorFill(target.get(), nullptr, kRed), D3D_OK);
  // With a rectangle, the returned pointer refers to its top-left pixel, here (1, 1). The single
  // write below must therefore change index 1 * 4 + 1 and leave its right neighbour red.
  const platform::win::RECT corner{1, 1, 3, 3};
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(target->LockRect(&locked, &corner, 0), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), kRed);
  *static_cast<uint32_t*>(locked.pBits) = kGreen;
  D3DLOCKED_RECT again{};
  // Only one lock may be open on the surface at a time. The refused second lock must not disturb
  // the first, whose unlock still succeeds and stores the green pixel.
  EXPECT_EQ(target->LockRect(&again, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(target->UnlockRect(), D3D_OK);
  const std::vector<uint32_t> pixels = ReadTarget(target.get());
  EXPECT_EQ(pixels[1 * 4 + 1], kGreen);
  EXPECT_EQ(pixels[1 * 4 + 2], kRed);

  ComPtr<IDirect3DSurface9> closed;
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                        closed.put(), nullptr),
            D3D_OK);
  // The same size and format as before, but created with the lockable argument 0, so the lock is
  // refused.
  EXPECT_EQ(closed->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, static_cast<D3DMULTISAMPLE_TYPE>(4),
                                        0, 0, closed.put(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_L8, D3DMULTISAMPLE_NONE, 0, 0, closed.put(),
                                        nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(GfxResources, ResetKeepsDefaultPoolContentAndReturnsToTheBackBuffer) {
  ComPtr<IDirect3DTexture9> plain;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, plain.put(),
                                   nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> plainLevel;
  ASSERT_EQ(plain->GetSurfaceLevel(0, plainLevel.put()), D3D_OK);
  ASSERT_EQ(device_->ColorFill(plainLevel.get(), nullptr, kGreen), D3D_OK);
  ComPtr<IDirect3DTexture9> target;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                   D3DPOOL_DEFAULT, target.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> targetLevel;
  ASSERT_EQ(target->GetSurfaceLevel(0, targetLevel.put()), D3D_OK);
  // The texture stays bound when the reset comes, so the checks afterwards show that the reset
  // itself returned the binding to the back buffer.
  ASSERT_EQ(device_->SetRenderTarget(0, targetLevel.get()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  // Uploaded before the reset, and drawn into the left half of the target.
  ASSERT_EQ(DrawTexture(plain.get(), 0, 0, 2, 4), D3D_OK);

  D3DPRESENT_PARAMETERS params = Windowed();
  // The new size differs from the 4x4 target, so a width of 12 in both the surface description and
  // the viewport can only come from the new back buffer.
  params.BackBufferWidth = 12;
  params.BackBufferHeight = 10;
  ASSERT_EQ(device_->ResetEx(&params, nullptr), D3D_OK);
  ComPtr<IDirect3DSurface9> bound;
  ASSERT_EQ(device_->GetRenderTarget(0, bound.put()), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(bound->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 12u);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 12u);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  ASSERT_EQ(DrawTexture(plain.get(), 0, 0, 4, 4), D3D_OK);
  // The target was half covered before the reset, so it shows green in columns 4 and 5 and red in
  // 6 and 7. Column 9 lies beyond both quads and keeps the black clear.
  ASSERT_EQ(DrawTexture(target.get(), 4, 0, 8, 4), D3D_OK);
  std::vector<uint32_t> pixels;
  {
    ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), D3D_OK);
    pixels = ReadSurface(back.get());
  }
  // 12 by 10 gives 120 pixels. The size is asserted before indexing because operator[] does not
  // check bounds, and rows are now 12 pixels long, so the indices below use 12 instead of kWidth.
  ASSERT_EQ(pixels.size(), 120u);
  EXPECT_EQ(pixels[1 * 12 + 1], kGreen);
  EXPECT_EQ(pixels[1 * 12 + 5], kGreen);
  EXPECT_EQ(pixels[1 * 12 + 7], kRed);
  EXPECT_EQ(pixels[1 * 12 + 9], kBlack);
}

}  // namespace
}  // namespace gfx_resources_test
