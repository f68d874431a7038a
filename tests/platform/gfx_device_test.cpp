// The device on a headless OpenGL context: pixels read back from the back buffer after clears
// and pre-transformed draws, the presentation and lost-device life cycle, and thread ownership.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/gl/gl_context.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

// Runs the device on a small window and judges it by the pixels it leaves and the codes it
// returns. A test makes its own device through CreateDevice, because several need other
// parameters, then clears or draws and compares ReadPixels with an image built by Expected.
// DrawQuad sets the vertex format itself but needs an open scene. The remaining tests put the
// device into a certain state, such as an open scene, a locked or held surface, a minimised window
// or a foreign thread, and check which calls are refused and how it recovers.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

// The field order is the one Direct3D 9 fixes for D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats,
// then the colour, 20 bytes in all. Changing it would break every draw that passes
// sizeof(ScreenVertex) as the stride.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

class GfxDevice : public gfx_test::GfxWindowTest {
 protected:
  GfxDevice() : GfxWindowTest(kWidth, kHeight) {}

  static D3DPRESENT_PARAMETERS Windowed() {
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    // An unknown format lets the device choose one, and the creation test checks that the choice
    // is written back.
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    // The flag is added with |= so that the flags set by LockableWindowed stay; a back buffer made
    // with no flags refuses locks.
    params.Flags |= D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    return params;
  }

  // The parameters are copied into params_ because the device writes its choices into the
  // structure it is given. Tests read the outcome from params_, not from their own copy.
  void CreateDevice(D3DPRESENT_PARAMETERS params = Windowed(), D3DDISPLAYMODEEX* mode = nullptr) {
    params_ = params;
    ASSERT_EQ(CreateDeviceOnWindow(&params_, mode), D3D_OK);
  }

  // The back buffer's pixels as 0xAARRGGBB, rows top to bottom.
  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_.get());
  }

  // An image of `background` with [x0, x1) x [y0, y1) in `color`.
  static std::vector<uint32_t> Expected(D3DCOLOR background, D3DCOLOR color, int x0, int y0, int x1,
                                        int y1) {
    // The end coordinates are exclusive, so equal start and end leave plain background. The case
    // table uses 0, 0, 0, 0 in this way for a quad that covers nothing.
    std::vector<uint32_t> image(kWidth * kHeight, background);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) image[y * kWidth + x] = color;
    }
    return image;
  }

  HRESULT DrawQuad(float left, float top, float right, float bottom, float z, D3DCOLOR color) {
    // The strip order is top left, top right, bottom left, bottom right. This makes the triangles
    // clockwise on screen, so default culling keeps them. With rhw at 1 the positions are plain
    // pixel coordinates.
    const ScreenVertex quad[4] = {{left, top, z, 1.0f, color},
                                  {right, top, z, 1.0f, color},
                                  {left, bottom, z, 1.0f, color},
                                  {right, bottom, z, 1.0f, color}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }

  // Holds what the device wrote back on creation, such as the size and format of the back buffer.
  D3DPRESENT_PARAMETERS params_{};
};

TEST_F(GfxDevice, WindowedCreationWritesBackWhatTheDeviceChose) {
  CreateDevice();
  EXPECT_EQ(params_.BackBufferWidth, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(params_.BackBufferHeight, static_cast<uint32_t>(kHeight));
  EXPECT_EQ(params_.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(params_.BackBufferCount, 1u);

  ComPtr<IDirect3DSurface9> surface;
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(device_->GetDepthStencilSurface(surface.put()), D3D_OK);
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
  EXPECT_EQ(desc.Width, static_cast<uint32_t>(kWidth));
  ASSERT_EQ(device_->GetRenderTarget(0, surface.put()), D3D_OK);
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
  // Only target 0 is bound after creation, so asking for another one reports not found instead of
  // succeeding with null.
  EXPECT_EQ(device_->GetRenderTarget(1, surface.put()), D3DERR_NOTFOUND);

  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(viewport.Height, static_cast<uint32_t>(kHeight));
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(GfxDevice, ClearGivesOpaqueColourEverywhere) {
  CreateDevice();
  // Red goes in first so that the black clear has something visible to replace; a clear that did
  // nothing would fail the comparison.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels(), std::vector<uint32_t>(kWidth * kHeight, kBlack));
  // An X8 back buffer reads alpha as opaque whatever the colour said.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels(), std::vector<uint32_t>(kWidth * kHeight, 0xFF123456));
}

TEST_F(GfxDevice, ClearRectanglesStayInsideTheViewport) {
  CreateDevice();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  // The viewport starts at (8, 4) and is 20 x 10, so it covers x from 8 to 28 and y from 4 to 14,
  // ends exclusive.
  const D3DVIEWPORT9 viewport{8, 4, 20, 10, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  // A D3DRECT holds two corners, not a size, and is in target coordinates. From 0..12 by 0..9 the
  // viewport leaves 8..12 by 4..9.
  const D3DRECT rect{0, 0, 12, 9};
  ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlack, kRed, 8, 4, 12, 9));
  // Without rectangles the clear fills the viewport, not the whole target, so the black border
  // remains.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlack, kGreen, 8, 4, 28, 14));
}

TEST_F(GfxDevice, ClearRejectsBuffersItDoesNotHave) {
  D3DPRESENT_PARAMETERS params = Windowed();
  // Without the automatic depth buffer the device has neither depth nor stencil to clear.
  params.EnableAutoDepthStencil = 0;
  CreateDevice(params);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A count of 2 with no rectangles contradicts itself, and the next call names no buffer at all.
  // Both are refused.
  EXPECT_EQ(device_->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Direct3D 9 puts pixel centres on integer coordinates and fills a pixel whose centre lies on
// a top or left edge, not on a bottom or right one.
TEST_F(GfxDevice, PretransformedQuadsCoverThePixelsDirect3DCovers) {
  CreateDevice();
  struct Case {
    float left, top, right, bottom;
    int x0, y0, x1, y1;  // covered pixels, end exclusive
  } cases[] = {
      {-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0, 0, kWidth, kHeight},
      {10.0f, 10.0f, 20.0f, 20.0f, 10, 10, 20, 20},
      {9.5f, 4.5f, 12.5f, 6.5f, 10, 5, 13, 7},
      {2.4f, 2.6f, 4.6f, 4.4f, 3, 3, 5, 5},
      {0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 1, 1},
      {3.0f, 3.0f, 3.5f, 5.0f, 3, 3, 4, 5},
      {30.2f, 40.0f, 30.8f, 47.0f, 0, 0, 0, 0},  // no centre inside
  };
  // A pixel is covered when its integer centre lies in the half-open range. From 9.5 to 12.5 that
  // gives 10, 11 and 12, so the end is 13; from 2.6 to 4.4 it gives 3 and 4. From 3.0 to 3.5 only
  // 3 counts, as it lies on the left edge, and 30.2 to 30.8 holds no centre.
  for (const Case& c : cases) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(DrawQuad(c.left, c.top, c.right, c.bottom, 0.0f, kRed), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(ReadPixels(), Expected(kBlack, kRed, c.x0, c.y0, c.x1, c.y1))
        << c.left << "," << c.top << " - " << c.right << "," << c.bottom;
  }
}

TEST_F(GfxDevice, PretransformedCoordinatesIgnoreTheViewportOriginButAreClippedByIt) {
  CreateDevice();
  // This clear comes before SetViewport because clears stop at the viewport, and the area outside
  // it must be black too.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
            D3D_OK);
  const D3DVIEWPORT9 viewport{8, 6, 32, 24, 0.25f, 0.5f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The viewport spans x 8..40 and y 6..30, so the quad at 4..20 by 10..60 keeps 8..20 by 10..30.
  // Its corner is not shifted by the viewport's origin. Its depth of 0.75 lies outside the
  // viewport's 0.25..0.5, yet it must still be drawn.
  ASSERT_EQ(DrawQuad(4.0f, 10.0f, 20.0f, 60.0f, 0.75f, kGreen), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlack, kGreen, 8, 10, 20, 30));
}

TEST_F(GfxDevice, DefaultDepthTestKeepsNearerPixels) {
  CreateDevice();
  // The depth buffer starts at 0.5 rather than 1, so one quad can lie behind it and one exactly on
  // it.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0),
            D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The two quads meet at 31.5, between the centres 31 and 32, so they share no pixel and each
  // half of the image tests one depth.
  ASSERT_EQ(DrawQuad(-0.5f, -0.5f, 31.5f, 47.5f, 0.75f, kRed), D3D_OK);   // behind: hidden
  ASSERT_EQ(DrawQuad(31.5f, -0.5f, 63.5f, 47.5f, 0.5f, kGreen), D3D_OK);  // equal: drawn
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlack, kGreen, 32, 0, 64, 48));
}

TEST_F(GfxDevice, CounterClockwiseTrianglesAreCulledByDefault) {
  CreateDevice();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
            D3D_OK);
  // Clockwise on screen (y grows downwards) is drawn, counter-clockwise is culled.
  const ScreenVertex clockwise[3] = {{0, 0, 0, 1, kRed}, {20, 0, 0, 1, kRed}, {0, 20, 0, 1, kRed}};
  const ScreenVertex counter[3] = {{40, 0, 0, 1, kRed}, {40, 20, 0, 1, kRed}, {60, 0, 0, 1, kRed}};
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex)),
            D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<uint32_t> pixels = ReadPixels();
  // (2, 2) lies inside the first triangle and (45, 2) inside the second, so black at the latter
  // means culled, not missed.
  EXPECT_EQ(pixels[2 * kWidth + 2], kRed);
  EXPECT_EQ(pixels[2 * kWidth + 45], kBlack);
}

TEST_F(GfxDevice, DrawsAndPresentsFollowTheSceneRules) {
  CreateDevice();
  // Zeroed vertices are enough, since only the return codes matter here.
  const ScreenVertex quad[4] = {};
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
            D3DERR_INVALIDCALL);  // outside a scene
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  // Presenting is refused while a scene is open; the same call succeeds after EndScene below.
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  // Each of these calls spoils one argument inside an open scene: a stride of 16 below the 20
  // bytes of the format, no primitives, no vertex pointer, an oversized stride, and a primitive
  // type past the last one, 6.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 16), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, quad, 20), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 20), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 600), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(7), 2, quad, 20),
            D3DERR_INVALIDCALL);
  // With no vertex format set, the device cannot tell how to read the vertices, so a draw with
  // otherwise good arguments fails.
  ASSERT_EQ(device_->SetFVF(0), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 20), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  // The source rectangle is one pixel wider than the back buffer.
  const platform::win::RECT outside{0, 0, kWidth + 1, kHeight};
  EXPECT_EQ(device_->PresentEx(&outside, nullptr, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(GfxDevice, UnlockWritesTheLockedPixelsBack) {
  CreateDevice();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  ComPtr<IDirect3DSurface9> surface;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  const platform::win::RECT area{5, 6, 8, 10};
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, &area, 0), D3D_OK);
  // The area is 3 pixels wide, 5 up to 8, and the pitch is that of the area alone, 12 bytes, not
  // of the 64-pixel surface. The pointer is at the area's first pixel, so the loops below count
  // from 0.
  EXPECT_EQ(locked.Pitch, 3 * 4);
  D3DLOCKED_RECT second{};
  EXPECT_EQ(surface->LockRect(&second, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  for (int y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 3; ++x) row[x] = kGreen;
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  // A second unlock has no lock to end and is an error.
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
  surface.reset();
  EXPECT_EQ(ReadPixels(), Expected(kBlack, kGreen, 5, 6, 8, 10));

  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  // The right edge of 65 passes the width of 64. The structure still holds the pointer of the
  // earlier lock, so the null check proves that a failed lock clears it.
  const platform::win::RECT outside{60, 40, 65, 48};
  EXPECT_EQ(surface->LockRect(&locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(locked.pBits, nullptr);
}

TEST_F(GfxDevice, BackBufferWithoutLockableFlagRefusesLocks) {
  D3DPRESENT_PARAMETERS params = Windowed();
  // Drops every flag, the lockable one included.
  params.Flags = 0;
  CreateDevice(params);
  ComPtr<IDirect3DSurface9> surface;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
  // Dialog box mode is refused on this back buffer as well.
  EXPECT_EQ(device_->SetDialogBoxMode(1), D3DERR_INVALIDCALL);
}

TEST_F(GfxDevice, SurfaceOutlivingItsDeviceFailsSafely) {
  CreateDevice();
  ComPtr<IDirect3DSurface9> surface;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  // Drops the device while its back buffer is still locked. The held surface does not keep the
  // device working, so unlocking has nowhere to write and must report an error.
  device_.reset();
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  D3DSURFACE_DESC desc{};
  // The description can still be read, as it does not need the device.
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, static_cast<uint32_t>(kWidth));
}

TEST_F(GfxDevice, ResetRefusesWhileTheOldBackBufferIsHeldAndRebuildsAfter) {
  CreateDevice();
  ComPtr<IDirect3DSurface9> held;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, held.put()), D3D_OK);
  D3DPRESENT_PARAMETERS params = Windowed();
  params.BackBufferWidth = 32;
  params.BackBufferHeight = 16;
  // A refused reset does not leave the device as it was: it now waits for a reset, and presenting
  // reports it as lost until one succeeds.
  EXPECT_EQ(device_->ResetEx(&params, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);

  // Giving up the last outside reference to the old back buffer is what lets the next reset
  // through.
  held.reset();
  D3DMATRIX scaled{};
  // A diagonal of 2 differs from the identity's 1, so the check after the reset can tell a
  // restored default from a leftover value.
  scaled._11 = scaled._22 = scaled._33 = scaled._44 = 2.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(3), &scaled), D3D_OK);
  ASSERT_EQ(device_->ResetEx(&params, nullptr), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 32u);
  EXPECT_EQ(viewport.Height, 16u);
  D3DMATRIX world{};
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLDMATRIX(3), &world), D3D_OK);
  EXPECT_EQ(world._11, 1.0f);  // states are back to their defaults
  // The back buffer is fetched anew, since the surface held before belonged to the old size.
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, held.put()), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(held->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
}

TEST_F(GfxDevice, TransformsRoundTripAndUnknownSlotsAreRefused) {
  CreateDevice();
  D3DMATRIX m{};
  // The elements run from 0 to 15, all different, so a swapped, transposed or dropped one shows in
  // the comparison.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i);
  // The list includes the last texture stage and both ends of the world matrices, 0 and 255.
  // Below, index 256 is one past the end and must be refused.
  for (D3DTRANSFORMSTATETYPE type :
       {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE7, D3DTS_WORLD, D3DTS_WORLDMATRIX(255)}) {
    ASSERT_EQ(device_->SetTransform(type, &m), D3D_OK) << type;
    D3DMATRIX back{};
    ASSERT_EQ(device_->GetTransform(type, &back), D3D_OK);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
  }
  EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(256), &m), D3DERR_INVALIDCALL);
  // Starting at 40 with a width of 30 reaches 70, past the 64-pixel target, though the width alone
  // would fit.
  const D3DVIEWPORT9 tooWide{40, 0, 30, 10, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&tooWide), D3DERR_INVALIDCALL);
}

TEST_F(GfxDevice, CallsFromAnotherThreadAreRefused) {
  CreateDevice();
  HRESULT cleared = D3D_OK;
  HRESULT presented = D3D_OK;
  // The thread only stores the results. They are read after join, so there is no race, and the
  // checks run on the test's own thread.
  std::thread other([&] {
    cleared = device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    presented = device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  });
  other.join();
  EXPECT_EQ(cleared, D3DERR_INVALIDCALL);
  EXPECT_EQ(presented, D3DERR_INVALIDCALL);
  // The refused calls must not spoil the device for the thread that made it.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels()[0], kBlack);
}

// A device asks SDL whether its context is current only after some context was made, switched
// or deleted on its thread: the draws of a device on another window, or a context made and
// dropped there, must not send its next draws into the wrong context or none.
TEST_F(GfxDevice, DrawsReachTheirOwnBackBufferWhateverContextWasCurrentBetween) {
  CreateDevice();
  // The second window has the same size as the first, so both back buffers can be compared with
  // images of kWidth x kHeight.
  SDL_Window* otherSdl = SDL_CreateWindow("other", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(otherSdl, nullptr) << SDL_GetError();
  platform::win::Window otherWindow;
  otherWindow.sdl = otherSdl;
  {
    D3DPRESENT_PARAMETERS params = Windowed();
    // The inner scope releases this device before the next context is made on the same window and
    // before that window is destroyed.
    ComPtr<IDirect3DDevice9Ex> other;
    ASSERT_EQ(d3d_->CreateDeviceEx(0, D3DDEVTYPE_HAL, &otherWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                   nullptr, other.put()),
              D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(DrawQuad(-0.5f, -0.5f, kWidth / 2 - 0.5f, kHeight - 0.5f, 0.0f, kRed), D3D_OK);
    // This clear falls between two draws of one open scene, so the second quad reaches the right
    // buffer only if the first device takes its own context back.
    ASSERT_EQ(other->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
    ASSERT_EQ(DrawQuad(kWidth / 2 - 0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0.0f, kGreen), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    std::vector<uint32_t> expected = Expected(kRed, kGreen, kWidth / 2, 0, kWidth, kHeight);
    EXPECT_EQ(ReadPixels(), expected);
    EXPECT_EQ(test_support::BackBufferPixels(other.get()), std::vector<uint32_t>(kWidth * kHeight, kGreen));
    // Reading the other device's buffer has changed the context again, so the first is read a
    // second time to show that it finds its way back.
    EXPECT_EQ(ReadPixels(), expected);
  }
  {
    // Made current on creation, none current once deleted.
    auto dropped = platform::gfx::GlContext::Create(otherSdl);
    ASSERT_NE(dropped, nullptr);
  }
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixels(), std::vector<uint32_t>(kWidth * kHeight, kBlack));
  // Both scopes above have closed, so neither the other device nor the dropped context still uses
  // this window.
  SDL_DestroyWindow(otherSdl);
}

TEST_F(GfxDevice, FullscreenDeviceIsLostWhileMinimisedAndThenWaitsForReset) {
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  D3DPRESENT_PARAMETERS params = Windowed();
  params.Windowed = 0;
  // The full-screen size is that of the desktop, a mode the adapter is known to have. The same
  // size goes into the display mode below.
  params.BackBufferWidth = desktop.Width;
  params.BackBufferHeight = desktop.Height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  // The first field is the structure's own size, and the 0 after the height leaves the refresh
  // rate open.
  D3DDISPLAYMODEEX mode{sizeof(D3DDISPLAYMODEEX), desktop.Width,
                        desktop.Height,           0,
                        D3DFMT_X8R8G8B8,          D3DSCANLINEORDERING_UNKNOWN};
  CreateDevice(params, &mode);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // Pushes a made-up window event, addressed by window ID, so no window manager is needed. The
  // test itself pumps no events; the device has to notice by the next call.
  auto sendWindowEvent = [&](uint8_t what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl_);
    event.window.event = what;
    SDL_PushEvent(&event);
  };
  sendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
  // A copy is passed because a reset may write into the parameters, and the original is needed for
  // the second attempt.
  D3DPRESENT_PARAMETERS again = params;
  // While minimised, even a reset is answered with lost; it cannot bring the device back yet.
  EXPECT_EQ(device_->ResetEx(&again, &mode), D3DERR_DEVICELOST);

  sendWindowEvent(SDL_WINDOWEVENT_RESTORED);
  // Restoring the window is not enough: the state moves from lost to not reset, and only a
  // successful ResetEx makes the device usable again.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  again = params;
  ASSERT_EQ(device_->ResetEx(&again, &mode), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  D3DDISPLAYMODE current{};
  ASSERT_EQ(device_->GetDisplayMode(0, &current), D3D_OK);
  EXPECT_EQ(current.Width, desktop.Width);
  EXPECT_EQ(current.Format, D3DFMT_X8R8G8B8);
}

TEST_F(GfxDevice, WindowedDeviceIsNotLostByMinimising) {
  CreateDevice();
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(sdl_);
  event.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&event);
  // The event is the one that makes the full-screen device lost; a windowed device has to stay
  // usable.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

}  // namespace
