// The line object: its settings, the pixels its lines cover (solid and antialiased, on screen and
// through a transform) and the device states it leaves as it found them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gfx/d3dx/d3dx_line.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

// The points and pixel loops in the tests are written out for a 32 by 32 target, while the
// viewports, clip matrices and pixel indexing derive from these constants. Changing the size means
// reworking those coordinates too.
constexpr int kWidth = 32;
constexpr int kHeight = 32;
// Pixels are compared as whole 32-bit values, so alpha counts: a black pixel must read back with
// alpha 0xFF to match.
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kRed = 0xFFFF0000;

class GfxD3DXLine : public gfx_test::GfxWindowTest {
 protected:
  GfxD3DXLine() : GfxWindowTest(kWidth, kHeight) {}

  // A fatal failure inside the base SetUp only returns from that function. The wrapper stops this
  // one as well, so no device is created on a window that failed to set up.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GfxWindowTest::SetUp());
    // The depth format matters because Render clears the depth buffer along with the target, and
    // Direct3D 9 refuses such a clear when no depth surface is bound.
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    ASSERT_EQ(CreateDeviceOnWindow(&params), D3D_OK);
    ASSERT_EQ(D3DXCreateLine(device_.get(), line_.put()), D3D_OK);
  }
  void TearDown() override {
    // The line holds a reference on the device, so it has to go before the base class tears down.
    line_.reset();
    GfxWindowTest::TearDown();
  }

  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_.get());
  }

  // The back buffer after clearing to black and drawing through `draw`.
  template <class Draw>
  std::vector<uint32_t> Render(Draw draw) {
    // Clear only reaches inside the viewport. Resetting it to the whole target keeps a smaller
    // viewport from an earlier draw from leaving stale pixels behind.
    const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&whole), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    // A failed ASSERT inside the callable returns from that callable alone, so EndScene still runs
    // and the scene stays balanced.
    draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = ReadPixels();
    // Fixes the length so that At cannot index past the end after a short read. Pixels added here
    // are 0, which equals neither kBlack nor kRed because of the alpha byte.
    pixels.resize(kWidth * kHeight);
    return pixels;
  }

  static uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
  // Rows are stored one after another without padding, so (16, 8) is element 8 * 32 + 16 = 272.
  // There is no bounds check.
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[y * kWidth + x];
  }

  uint32_t RenderState(D3DRENDERSTATETYPE state) {
    // Starts from a value that none of the tests expect, so a getter that leaves it unwritten
    // cannot pass by luck.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }

  ComPtr<ID3DXLine> line_;
};

TEST_F(GfxD3DXLine, SettingsReadBackAndBadWidthsAreRefused) {
  EXPECT_EQ(line_->GetWidth(), 1.0f);
  EXPECT_EQ(line_->GetAntialias(), 0);
  EXPECT_EQ(line_->GetPattern(), 0xFFFFFFFFu);
  EXPECT_EQ(line_->GetPatternScale(), 1.0f);

  EXPECT_EQ(line_->SetWidth(2.5f), D3D_OK);
  // Antialiasing is a flag: any nonzero value set here, such as 7, has to read back as 1.
  EXPECT_EQ(line_->SetAntialias(7), D3D_OK);
  EXPECT_EQ(line_->SetPattern(0x00FF00FF), D3D_OK);
  EXPECT_EQ(line_->SetPatternScale(3.0f), D3D_OK);
  EXPECT_EQ(line_->GetWidth(), 2.5f);
  EXPECT_EQ(line_->GetAntialias(), 1);
  EXPECT_EQ(line_->GetPattern(), 0x00FF00FFu);
  EXPECT_EQ(line_->GetPatternScale(), 3.0f);

  for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(line_->SetWidth(bad), D3DERR_INVALIDCALL) << bad;
    // A refused width must leave the earlier 2.5 in place, not a default or the bad value.
    EXPECT_EQ(line_->GetWidth(), 2.5f);
  }

  EXPECT_EQ(D3DXCreateLine(nullptr, line_.put()), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateLine(device_.get(), nullptr), D3DERR_INVALIDCALL);
}

TEST_F(GfxD3DXLine, LineHoldsItsDeviceUntilReleased) {
  ComPtr<IDirect3DDevice9Ex> device;
  ASSERT_EQ(line_->GetDevice(device.put()), D3D_OK);
  EXPECT_EQ(device.get(), device_.get());
  // The line itself starts with one reference, so AddRef gives 2. GetDevice must therefore have
  // counted on the device, not on the line.
  EXPECT_EQ(line_->AddRef(), 2u);
  EXPECT_EQ(line_->Release(), 1u);
  device.reset();
  // COM has no getter for the count, so it is read from AddRef and undone at once. The reading
  // includes that extra reference, which cancels out when two readings are compared.
  auto references = [&] {
    const uint32_t count = device_->AddRef();
    device_->Release();
    return count;
  };
  const uint32_t withLine = references();
  line_.reset();
  EXPECT_EQ(references(), withLine - 1);
}

// Direct3D 9 puts pixel centres on whole coordinates. A width of 3 about y = 8 spans 6.5 to 9.5,
// which takes in rows 7, 8 and 9 only. The loop keeps two pixels away from the ends at x = 2 and x
// = 30, so how the caps are rasterised does not matter.
TEST_F(GfxD3DXLine, SolidLineCoversItsWidthInWholeRows) {
  ASSERT_EQ(line_->SetWidth(3.0f), D3D_OK);
  const D3DXVECTOR2 points[] = {{2.0f, 8.0f}, {30.0f, 8.0f}};
  const auto pixels = Render([&] { EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK); });
  for (int x = 4; x < 28; ++x) {
    EXPECT_EQ(At(pixels, x, 6), kBlack) << x;
    EXPECT_EQ(At(pixels, x, 7), kRed) << x;
    EXPECT_EQ(At(pixels, x, 8), kRed) << x;
    EXPECT_EQ(At(pixels, x, 9), kRed) << x;
    EXPECT_EQ(At(pixels, x, 10), kBlack) << x;
  }
  EXPECT_EQ(At(pixels, 0, 8), kBlack);  // before the first point
  EXPECT_EQ(At(pixels, 31, 8), kBlack);
}

TEST_F(GfxD3DXLine, PolylineTurnsAtEachPoint) {
  const D3DXVECTOR2 points[] = {{4.0f, 4.0f}, {24.0f, 4.0f}, {24.0f, 24.0f}};
  const auto pixels = Render([&] { EXPECT_EQ(line_->Draw(points, 3, kRed), D3D_OK); });
  EXPECT_EQ(At(pixels, 12, 4), kRed);
  EXPECT_EQ(At(pixels, 24, 16), kRed);
  // This pixel is below the first segment and left of the second, so it belongs to neither.
  EXPECT_EQ(At(pixels, 12, 16), kBlack);
  // Fewer than two points draw nothing and are no error.
  const auto empty = Render([&] { EXPECT_EQ(line_->Draw(points, 1, kRed), D3D_OK); });
  for (uint32_t pixel : empty) EXPECT_EQ(pixel, kBlack);
  // A null array with a count of two is an error, unlike the short but valid array above.
  EXPECT_EQ(line_->Draw(nullptr, 2, kRed), D3DERR_INVALIDCALL);
}

// With width 3 about y = 8.5 the edges fall at 7 and 10, right on pixel centres. Those rows get
// about half the red, near 0x80, and the range 0x70 to 0x90 leaves room for rounding. Rows 8 and 9
// are fully covered, and rows 6 and 11 lie beyond the fade.
TEST_F(GfxD3DXLine, AntialiasedLineFadesOnePixelEachSide) {
  ASSERT_EQ(line_->SetWidth(3.0f), D3D_OK);
  ASSERT_EQ(line_->SetAntialias(1), D3D_OK);
  // Centred between rows 8 and 9: rows 7 and 10 lie half a pixel into the fringe.
  const D3DXVECTOR2 points[] = {{2.0f, 8.5f}, {30.0f, 8.5f}};
  const auto pixels = Render([&] { EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK); });
  for (int x = 4; x < 28; ++x) {
    EXPECT_EQ(At(pixels, x, 8), kRed) << x;
    EXPECT_EQ(At(pixels, x, 9), kRed) << x;
    for (int y : {7, 10}) {
      const uint32_t red = Red(At(pixels, x, y));
      EXPECT_GE(red, 0x70u) << x << "," << y;
      EXPECT_LE(red, 0x90u) << x << "," << y;
    }
    EXPECT_EQ(At(pixels, x, 6), kBlack) << x;
    EXPECT_EQ(At(pixels, x, 11), kBlack) << x;
  }

  // A line thinner than a pixel keeps its coverage: about half the colour on its row.
  ASSERT_EQ(line_->SetWidth(0.5f), D3D_OK);
  const D3DXVECTOR2 thin[] = {{2.0f, 8.0f}, {30.0f, 8.0f}};
  const auto faint = Render([&] { EXPECT_EQ(line_->Draw(thin, 2, kRed), D3D_OK); });
  const uint32_t red = Red(At(faint, 16, 8));
  EXPECT_GE(red, 0x70u);
  EXPECT_LE(red, 0x90u);
  // The thin line must be dimmed on its own row, not spread over the neighbouring one.
  EXPECT_EQ(At(faint, 16, 7), kBlack);
}

TEST_F(GfxD3DXLine, DrawTransformMapsClipSpaceIntoTheViewport) {
  // World x 0-32 and y 0-32 (downwards) onto clip space, z and w kept.
  D3DXMATRIX toClip;
  D3DXMatrixIdentity(&toClip);
  // Vectors are rows, so the offsets sit in the fourth row. Clip x is x * 2 / 32 - 1, which takes
  // 16 to 0, and clip y is 1 - y * 2 / 32, which takes 8 to 0.5.
  toClip._11 = 2.0f / kWidth;
  toClip._41 = -1.0f;
  toClip._22 = -2.0f / kHeight;
  toClip._42 = 1.0f;
  const D3DXVECTOR3 points[] = {{4.0f, 8.0f, 0.5f}, {28.0f, 8.0f, 0.5f}};

  // In the two partial viewports the pixel off the line is one that the same line covers in the
  // full viewport. It would turn red if the viewport were ignored.
  struct Case {
    D3DVIEWPORT9 viewport;
    int x, y;  // a pixel on the line
    int offX, offY;  // a pixel off it
  } cases[] = {
      {{0, 0, kWidth, kHeight, 0.0f, 1.0f}, 16, 8, 2, 8},
      // The right half: x 4-28 lands on 18-30, y 8 on row 8.
      {{16, 0, 16, kHeight, 0.0f, 1.0f}, 24, 8, 12, 8},
      // The lower half: y 8 lands on row 16 + 4.
      {{0, 16, kWidth, 16, 0.0f, 1.0f}, 16, 20, 16, 8},
  };
  for (const Case& c : cases) {
    const auto pixels = Render([&] {
      // Set inside the callable because Render first selects the whole target for its clear; a
      // viewport set before Render would be overwritten.
      ASSERT_EQ(device_->SetViewport(&c.viewport), D3D_OK);
      EXPECT_EQ(line_->DrawTransform(points, 2, &toClip, kRed), D3D_OK);
    });
    EXPECT_EQ(At(pixels, c.x, c.y), kRed) << c.viewport.X << "," << c.viewport.Y;
    EXPECT_EQ(At(pixels, c.offX, c.offY), kBlack) << c.viewport.X << "," << c.viewport.Y;
  }
  EXPECT_EQ(line_->DrawTransform(points, 2, nullptr, kRed), D3DERR_INVALIDCALL);
}

// Direct3D clip space keeps z from 0 to w. With w at 1, only the part of the line with z of at
// least 0 may show. The pixels checked at 14 and 18 leave a margin around the cut at x = 16.
TEST_F(GfxD3DXLine, DrawTransformCutsWhatLiesBeforeTheNearPlane) {
  D3DXMATRIX toClip;
  D3DXMatrixIdentity(&toClip);
  toClip._11 = 2.0f / kWidth;
  toClip._41 = -1.0f;
  toClip._22 = -2.0f / kHeight;
  toClip._42 = 1.0f;
  // z runs from -1 to 1 along the line: the near plane cuts it in the middle (x = 16).
  const D3DXVECTOR3 points[] = {{4.0f, 8.0f, -1.0f}, {28.0f, 8.0f, 1.0f}};
  auto pixels = Render([&] { EXPECT_EQ(line_->DrawTransform(points, 2, &toClip, kRed), D3D_OK); });
  EXPECT_EQ(At(pixels, 8, 8), kBlack);
  EXPECT_EQ(At(pixels, 14, 8), kBlack);
  EXPECT_EQ(At(pixels, 18, 8), kRed);
  EXPECT_EQ(At(pixels, 26, 8), kRed);

  // Wholly behind: nothing, and no error.
  const D3DXVECTOR3 behind[] = {{4.0f, 8.0f, -1.0f}, {28.0f, 8.0f, -0.5f}};
  pixels = Render([&] { EXPECT_EQ(line_->DrawTransform(behind, 2, &toClip, kRed), D3D_OK); });
  for (uint32_t pixel : pixels) EXPECT_EQ(pixel, kBlack);
}

// The blend enable and cull mode chosen here differ from what Begin sets, so a missing restore
// shows up. The same checks run after a lone Draw, which must save and restore by itself, and
// after a Begin and End pair.
TEST_F(GfxD3DXLine, DrawLeavesTheCallersStatesAsTheyWere) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL), D3D_OK);

  auto expectCallersStates = [&](const char* when) {
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u) << when;
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), D3DBLEND_DESTCOLOR) << when;
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), D3DBLEND_ZERO) << when;
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CW) << when;
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 1u) << when;
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_FALSE) << when;
    uint32_t fvf = 0;
    EXPECT_EQ(device_->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, D3DFVF_XYZ | D3DFVF_NORMAL) << when;
  };

  const D3DXVECTOR2 points[] = {{2.0f, 8.0f}, {30.0f, 8.0f}};
  Render([&] { EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK); });
  expectCallersStates("after a draw on its own");

  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(line_->Begin(), D3D_OK);
  // Begin does not nest: a second call fails and leaves the first one in force.
  EXPECT_EQ(line_->Begin(), D3DERR_INVALIDCALL);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_FALSE);  // depth is the caller's
  EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK);
  // A Draw inside the pair must not restore the caller's states early; that is left to End.
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);  // still begun
  ASSERT_EQ(line_->End(), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  expectCallersStates("after End");
  EXPECT_EQ(line_->End(), D3DERR_INVALIDCALL);
}

// If the caller's stage 0 setup stayed active the line would come out green, and stage 1 could
// modulate it further. The line must override both stages while drawing and put them back after.
TEST_F(GfxD3DXLine, LineShowsItsOwnColourWhateverTheStagesHold) {
  // The caller draws the green texture factor alone on stage 0, with a texture bound there, and
  // modulates on stage 1.
  ComPtr<IDirect3DTexture9> green;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   green.put(), nullptr),
            D3D_OK);
  // The texture is a single texel, so one write through pBits fills it and the pitch plays no
  // part.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(green->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00;
  ASSERT_EQ(green->UnlockRect(0), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, green.get()), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);

  ASSERT_EQ(line_->SetWidth(3.0f), D3D_OK);
  const D3DXVECTOR2 points[] = {{2.0f, 8.0f}, {30.0f, 8.0f}};
  const auto pixels = Render([&] { EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK); });
  EXPECT_EQ(At(pixels, 16, 8), kRed);

  ComPtr<IDirect3DBaseTexture9> bound;
  ASSERT_EQ(device_->GetTexture(0, bound.put()), D3D_OK);
  // The cast brings both pointers to the same interface type, so this compares identity: the
  // caller's own texture must be bound again.
  EXPECT_EQ(bound.get(), static_cast<IDirect3DBaseTexture9*>(green.get()));
  uint32_t value = 0;
  ASSERT_EQ(device_->GetTextureStageState(0, D3DTSS_COLORARG1, &value), D3D_OK);
  EXPECT_EQ(value, D3DTA_TFACTOR);
  ASSERT_EQ(device_->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
  EXPECT_EQ(value, D3DTOP_MODULATE);
}

// OnLostDevice has to restore the saved states and close the pending Begin, which is why the End
// after it is refused. After OnResetDevice the same line object must draw again.
TEST_F(GfxD3DXLine, LosingTheDeviceEndsAPendingBegin) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  ASSERT_EQ(line_->Begin(), D3D_OK);
  EXPECT_EQ(line_->OnLostDevice(), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CW);
  EXPECT_EQ(line_->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(line_->OnResetDevice(), D3D_OK);

  ASSERT_EQ(line_->SetWidth(3.0f), D3D_OK);
  const D3DXVECTOR2 points[] = {{2.0f, 8.0f}, {30.0f, 8.0f}};
  const auto pixels = Render([&] { EXPECT_EQ(line_->Draw(points, 2, kRed), D3D_OK); });
  EXPECT_EQ(At(pixels, 16, 8), kRed);
}

}  // namespace
