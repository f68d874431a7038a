// Render and sampler states of the device: Direct3D's defaults, exact read-back, defaults again
// after a reset, and the states drawing uses seen in the back buffer's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/state/gl_state_values.h"
#include "platform/gfx/state/render_state_table.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

using platform::gfx::RenderStateTable;
using platform::gfx::SamplerStateTable;

// The size is small, but tests depend on it: Fill spans exactly this area, and the culling test's
// triangle is half of a 32 by 16 rectangle with its probe pixel computed from kWidth.
constexpr int kWidth = 32;
constexpr int kHeight = 16;
constexpr D3DCOLOR kBlack = 0xFF000000;

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, four floats followed by a 32-bit
// colour, because the draws pass these vertices raw with sizeof(ScreenVertex) as the stride.
// Positions are already in pixels, so no transform applies.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

class GfxRenderState : public gfx_test::GfxWindowTest {
 protected:
  GfxRenderState() : GfxWindowTest(kWidth, kHeight) {}

  static D3DPRESENT_PARAMETERS Params(bool depth) {
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    // This flag also decides the starting value of D3DRS_ZENABLE, which is why ExpectDefaults
    // takes the same bool.
    params.EnableAutoDepthStencil = depth ? 1 : 0;
    return params;
  }

  void CreateDevice(bool depth = true) {
    params_ = Params(depth);
    ASSERT_EQ(CreateDeviceOnWindow(&params_), D3D_OK);
  }

  uint32_t Render(D3DRENDERSTATETYPE state) {
    // The preset is not 0, so a getter that reports success without writing its result shows up
    // wherever 0 is the expected default.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK) << state;
    return value;
  }
  uint32_t Sampler(uint32_t sampler, D3DSAMPLERSTATETYPE type) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(device_->GetSamplerState(sampler, type, &value), D3D_OK) << sampler << "/" << type;
    return value;
  }

  // Every state holds Direct3D's default (depth testing as the depth buffer decides).
  void ExpectDefaults(bool depth) {
    for (const auto& row : RenderStateTable()) {
      // This is the one state whose default depends on how the device was created, so the table's
      // value cannot be used; it is checked by itself after the loop.
      if (row.state == D3DRS_ZENABLE) continue;
      EXPECT_EQ(Render(row.state), row.defaultValue) << "render state " << row.state;
    }
    EXPECT_EQ(Render(D3DRS_ZENABLE), depth ? D3DZB_TRUE : D3DZB_FALSE);
    for (uint32_t sampler : kSamplers) {
      for (const auto& row : SamplerStateTable()) {
        EXPECT_EQ(Sampler(sampler, row.type), row.defaultValue)
            << "sampler " << sampler << " type " << row.type;
      }
    }
  }

  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_.get());
  }

  // A quad over the whole back buffer.
  HRESULT Fill(D3DCOLOR color, float z = 0.0f) {
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad runs from -0.5 to 31.5
    // across and -0.5 to 15.5 down. That covers pixels 0 to 31 and 0 to 15 with no centre on an
    // edge; without the half-pixel shift the border pixels would hang on the fill rule.
    const float r = kWidth - 0.5f;
    const float b = kHeight - 0.5f;
    // The strip goes top left, top right, bottom left, bottom right. Its first triangle is
    // clockwise on screen, so the quad survives the default D3DCULL_CCW.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, z, 1, color},
                                  {r, -0.5f, z, 1, color},
                                  {-0.5f, b, z, 1, color},
                                  {r, b, z, 1, color}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // The count is in triangles, not vertices. The array may live on the stack because
    // DrawPrimitiveUP is done with the caller's memory when it returns.
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }

  // The colour of every pixel after clearing to `background` and filling with each of `fills`.
  uint32_t DrawAndSample(D3DCOLOR background, std::initializer_list<D3DCOLOR> fills) {
    // Clearing the depth as well needs a device made with a depth buffer. With depth at 1 and the
    // fills at z 0, the default LESSEQUAL lets the first fill pass (0 <= 1) and later ones too (0
    // <= 0), so overlapping fills all reach the blending stage.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    for (D3DCOLOR color : fills) EXPECT_EQ(Fill(color), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = ReadPixels();
    // Guards the pixels[0] below. Expected colours in these tests have alpha 0xFF, so a failed
    // read returning 0 still fails the caller's comparison.
    if (pixels.empty()) return 0;
    // Both triangles must give the same colour everywhere; a gap or a doubly blended seam along
    // the diagonal would differ from the first pixel.
    for (uint32_t pixel : pixels) EXPECT_EQ(pixel, pixels[0]);
    return pixels[0];
  }

  // Samplers come in two separate ranges: 0 to 15 for pixel shaders, then 256 for displacement
  // maps and 257 to 260 for vertex textures. The list takes the ends of each range and one from
  // the middle of the first.
  static constexpr uint32_t kSamplers[] = {0, 7, 15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0,
                                           D3DVERTEXTEXTURESAMPLER3};

  D3DPRESENT_PARAMETERS params_{};
};

// Written down independently of the table, from Direct3D 9's documented defaults.
TEST_F(GfxRenderState, NewDeviceHoldsDirect3DDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  } cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_ZWRITEENABLE, 1},
      {D3DRS_ALPHATESTENABLE, 0},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHABLENDENABLE, 0},
      {D3DRS_FOGENABLE, 0},
      {D3DRS_FOGEND, std::bit_cast<uint32_t>(1.0f)},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_LIGHTING, 1},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_POINTSIZE, std::bit_cast<uint32_t>(1.0f)},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_SCISSORTESTENABLE, 0},
      {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
      {D3DRS_SEPARATEALPHABLENDENABLE, 0},
      {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
      {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
  };
  CreateDevice();
  for (const Case& c : cases) EXPECT_EQ(Render(c.state), c.value) << c.state;
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), D3DTEXF_NONE);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAXANISOTROPY), 1u);
  // The literals above vouch for selected entries; this sweep then compares the device with every
  // row of both tables, on all the listed samplers.
  ExpectDefaults(true);
}

TEST_F(GfxRenderState, DepthTestStartsOffWithoutADepthBuffer) {
  // With no automatic depth surface, D3DRS_ZENABLE must start as D3DZB_FALSE, while every other
  // default stays the same.
  CreateDevice(false);
  ExpectDefaults(false);
}

TEST_F(GfxRenderState, EveryStateReadsBackExactlyAndResetRestoresTheDefaults) {
  CreateDevice();
  // Adding the state's number to this base gives each state its own value, so two states sharing
  // storage are caught. D3DRS_ZENABLE, number 7, gets 0x10007, which is no meaningful setting: the
  // device must store what it is given, not correct it.
  uint32_t value = 0x10000;
  for (const auto& row : RenderStateTable()) {
    ASSERT_EQ(device_->SetRenderState(row.state, value + row.state), D3D_OK) << row.state;
  }
  for (uint32_t sampler : kSamplers) {
    for (const auto& row : SamplerStateTable()) {
      // Sampler types stay below 16, so multiplying the sampler by 16 keeps each pair distinct:
      // sampler 7 with type 5 gets 0x10000 + 112 + 5 = 0x10075.
      ASSERT_EQ(device_->SetSamplerState(sampler, row.type, value + sampler * 16 + row.type),
                D3D_OK);
    }
  }
  // Reading starts only after all writes are finished; checking each state right after setting it
  // would miss a later write that overwrites an earlier one.
  for (const auto& row : RenderStateTable()) EXPECT_EQ(Render(row.state), value + row.state);
  for (uint32_t sampler : kSamplers) {
    for (const auto& row : SamplerStateTable()) {
      EXPECT_EQ(Sampler(sampler, row.type), value + sampler * 16 + row.type);
    }
  }
  // A draw with nonsense values in every state must neither fail nor change them.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(Fill(0xFFFFFFFF), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  for (const auto& row : RenderStateTable()) EXPECT_EQ(Render(row.state), value + row.state);

  D3DPRESENT_PARAMETERS params = Params(true);
  // The second argument is the fullscreen display mode, which is null for a windowed device.
  ASSERT_EQ(device_->ResetEx(&params, nullptr), D3D_OK);
  ExpectDefaults(true);
}

TEST_F(GfxRenderState, UnknownStatesSamplersAndTypesAreRefused) {
  CreateDevice();
  uint32_t value = 0;
  // These numbers sit around and between the defined states: 6 is just below the first (7), 10 and
  // 138 fall in gaps of the enumeration, and 210 is just past the last (209). The huge ones would
  // run far outside an array indexed without a range check.
  for (uint32_t state : {0u, 1u, 6u, 10u, 138u, 210u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    const auto type = static_cast<D3DRENDERSTATETYPE>(state);
    EXPECT_EQ(device_->SetRenderState(type, 1), D3DERR_INVALIDCALL) << state;
    EXPECT_EQ(device_->GetRenderState(type, &value), D3DERR_INVALIDCALL) << state;
  }
  EXPECT_EQ(device_->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
  // Each of the first three borders a valid range: 16 follows the last pixel sampler, 255 precedes
  // the displacement sampler, and 261 follows the last vertex sampler.
  for (uint32_t sampler : {16u, 255u, 261u, 0xFFFFFFFFu}) {
    EXPECT_EQ(device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetSamplerState(sampler, D3DSAMP_MINFILTER, &value), D3DERR_INVALIDCALL);
  }
  // Valid sampler types are 1 to 13, so 0 and 14 are the nearest wrong values on either side.
  for (uint32_t type : {0u, 14u, 0xFFFFFFFFu}) {
    const auto samplerType = static_cast<D3DSAMPLERSTATETYPE>(type);
    EXPECT_EQ(device_->SetSamplerState(0, samplerType, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetSamplerState(0, samplerType, &value), D3DERR_INVALIDCALL);
  }
  EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_MINFILTER, nullptr), D3DERR_INVALIDCALL);
  // A refused call must also leave no trace, such as a value written to a neighbouring state
  // before the error was returned.
  ExpectDefaults(true);
}

// Compares two colours byte by byte, alpha included, allowing a difference of 1 in each for
// rounding in the blend. 0xFF7F8000 matches 0xFF7E8100 but not 0xFF7D8000.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    // The bytes become int before subtracting, since an unsigned difference would wrap around when
    // the second is larger.
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        1) {
      return false;
    }
  }
  return true;
}

TEST_F(GfxRenderState, AlphaBlendingMixesTwoFills) {
  CreateDevice();
  // Off by default: the second fill replaces the first.
  EXPECT_EQ(DrawAndSample(kBlack, {0xFFFF0000, 0x8000FF00}), 0xFF00FF00u);

  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  // The second fill's alpha is 0x80, or 128/255. Green becomes 255 * 128/255 = 0x80 and the red
  // beneath keeps 255 * 127/255 = 0x7F. The alpha read back is 0xFF whatever the fill's alpha was,
  // as the unblended check above also expects.
  uint32_t mixed = DrawAndSample(kBlack, {0xFFFF0000, 0x8000FF00});
  EXPECT_TRUE(Near(mixed, 0xFF7F8000)) << std::hex << mixed;

  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
  // With both factors at one the fills add up: red 0x40 + 0x20 = 0x60, blue 0x00 + 0x10 = 0x10. No
  // channel overflows and no fraction arises, so the comparison can be exact.
  EXPECT_EQ(DrawAndSample(kBlack, {0xFF400000, 0xFF200010}), 0xFF600010u);
  // Both factors are still one, so the result is 0x60 - 0x20 = 0x40 in red and 0x30 - 0x10 = 0x20
  // in blue. A plain subtract would clamp both to 0.
  ASSERT_EQ(device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT), D3D_OK);
  EXPECT_EQ(DrawAndSample(0xFF600030, {0xFF200010}), 0xFF400020u);  // background - fill

  // The "both" factor sets the destination factor as well, whatever DESTBLEND says.
  ASSERT_EQ(device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA), D3D_OK);
  // ZERO is chosen as a value that would show if it were obeyed: the red of the first fill would
  // vanish instead of staying near 0x7F.
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO), D3D_OK);
  mixed = DrawAndSample(kBlack, {0xFFFF0000, 0x8000FF00});
  EXPECT_TRUE(Near(mixed, 0xFF7F8000)) << std::hex << mixed;

  // A reset turns blending off again.
  D3DPRESENT_PARAMETERS params = Params(true);
  ASSERT_EQ(device_->ResetEx(&params, nullptr), D3D_OK);
  EXPECT_EQ(DrawAndSample(kBlack, {0xFFFF0000, 0x8000FF00}), 0xFF00FF00u);
}

TEST_F(GfxRenderState, ColourWriteMaskKeepsMaskedChannels) {
  CreateDevice();
  ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED), D3D_OK);
  // White is written through red alone, so 0x20 rises to 0xFF while green 0x40 and blue 0x80 keep
  // the background's values.
  EXPECT_EQ(DrawAndSample(0xFF204080, {0xFFFFFFFF}), 0xFFFF4080u);
  ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
  EXPECT_EQ(DrawAndSample(0xFF204080, {0xFFFFFFFF}), 0xFF204080u);
  // Clears are not masked.
  EXPECT_EQ(DrawAndSample(0xFF010203, {}), 0xFF010203u);
}

TEST_F(GfxRenderState, AlphaTestDropsPixelsThatFailTheReference) {
  CreateDevice();
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
  // The cases use alphas at the reference and one step to either side, 0x7F, 0x80 and 0x81, so an
  // off-by-one or a strict comparison swapped for a loose one is noticed.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
  struct Case {
    D3DCMPFUNC func;
    uint32_t alpha;
    bool drawn;
  } cases[] = {
      {D3DCMP_GREATER, 0x80, false}, {D3DCMP_GREATER, 0x81, true},
      {D3DCMP_GREATEREQUAL, 0x80, true}, {D3DCMP_LESS, 0x80, false},
      {D3DCMP_LESS, 0x7F, true},     {D3DCMP_EQUAL, 0x80, true},
      {D3DCMP_NOTEQUAL, 0x80, false}, {D3DCMP_NEVER, 0xFF, false},
      {D3DCMP_ALWAYS, 0x00, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, c.func), D3D_OK);
    const D3DCOLOR color = (c.alpha << 24) | 0x00FF00;
    // A dropped pixel leaves the cleared black. A drawn one shows full green even at alpha 0,
    // because blending is off and alpha only feeds the test.
    EXPECT_EQ(DrawAndSample(kBlack, {color}), c.drawn ? 0xFF00FF00u : kBlack)
        << c.func << " " << c.alpha;
  }
  // Turned off, the function no longer matters.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER), D3D_OK);
  // The function stays at NEVER, so this switch alone has to let the next fill through.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0), D3D_OK);
  EXPECT_EQ(DrawAndSample(kBlack, {0x0000FF00}), 0xFF00FF00u);
}

TEST_F(GfxRenderState, DepthStatesDecideWhichFillWins) {
  CreateDevice();
  // Draws red at z1, then green at z2, over black with the depth cleared to clearZ, and returns
  // the first pixel. One pixel is enough because both fills cover the whole buffer. The colour
  // tells the outcome: red if the second fill lost, green if it won, black if both failed.
  auto draw = [&](float z1, float z2, float clearZ = 1.0f) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, clearZ, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(Fill(0xFFFF0000, z1), D3D_OK);
    EXPECT_EQ(Fill(0xFF00FF00, z2), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ReadPixels().at(0);
  };
  EXPECT_EQ(draw(0.25f, 0.5f), 0xFFFF0000u);  // the farther second fill is hidden
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER), D3D_OK);
  // The depth must be cleared to 0 for GREATER to pass: 0.25 > 0 admits red, then 0.5 > 0.25
  // admits green.
  EXPECT_EQ(draw(0.25f, 0.5f, 0.0f), 0xFF00FF00u);
  EXPECT_EQ(draw(0.25f, 0.5f), kBlack);  // nothing lies beyond the cleared depth
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, 0), D3D_OK);
  EXPECT_EQ(draw(0.25f, 0.5f), 0xFF00FF00u);  // the first fill left no depth behind
  // Depth writing is turned back on so that the next result depends on ZENABLE alone; with testing
  // still enabled, these same depths would give red as in the first draw.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  EXPECT_EQ(draw(0.25f, 0.5f), 0xFF00FF00u);
}

TEST_F(GfxRenderState, CullModeNoneDrawsBothWindings) {
  CreateDevice();
  const D3DCOLOR red = 0xFFFF0000;
  // The corners run top left, bottom left, top right, which is counter-clockwise on a screen whose
  // y grows downwards. The triangle fills the half of the buffer above the diagonal.
  const ScreenVertex counter[3] = {{0, 0, 0, 1, red}, {0, 16, 0, 1, red}, {32, 0, 0, 1, red}};
  auto draw = [&]() {
    // The depth buffer is left uncleared here: at z 0 the triangle passes LESSEQUAL against any
    // stored depth, so culling alone decides the result.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex)),
              D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    // This is the pixel at column 2, row 2, index 66. It lies well inside the triangle, since 2/32
    // + 2/16 is below 1, and so away from edge rules.
    return ReadPixels().at(2 * kWidth + 2);
  };
  // The default D3DCULL_CCW removes this winding; D3DCULL_CW at the end removes only the opposite
  // one, so the triangle shows again.
  EXPECT_EQ(draw(), kBlack);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  EXPECT_EQ(draw(), red);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  EXPECT_EQ(draw(), red);
}

TEST(GfxSamplerValues, Direct3DFiltersAndAddressesBecomeOpenGLParameters) {
  using platform::gfx::GlSampler;
  // Each row pairs Direct3D inputs with the OpenGL values expected from them; the conversion is
  // called directly, so no device or window is needed.
  struct Case {
    uint32_t min, mag, mip, u, v, w, aniso;
    GLint glMin, glMag, s, t, r;
    float glAniso;
  } cases[] = {
      {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP,
       D3DTADDRESS_WRAP, 1, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, GL_REPEAT, 1.0f},
      {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR,
       D3DTADDRESS_BORDER, 8, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE,
       GL_MIRRORED_REPEAT, GL_CLAMP_TO_BORDER, 1.0f},
      {D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP,
       D3DTADDRESS_WRAP, 8, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
       GL_CLAMP_TO_EDGE, GL_REPEAT, 8.0f},
      {D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 0, 99, D3DTADDRESS_MIRRORONCE, 0,
       GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_MIRRORED_REPEAT, 1.0f},
      {D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, D3DTEXF_NONE, 1, 1, 1, 1000, GL_LINEAR,
       GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_REPEAT, 16.0f},
  };
  for (const Case& c : cases) {
    // OpenGL merges the min and mip filters into one value, so a mip filter of NONE yields a plain
    // filter without mipmaps. Anisotropy counts only when the min filter asks for it: 8 with
    // LINEAR gives 1, 8 with ANISOTROPIC gives 8, and 1000 is capped at 16. Address modes outside
    // the known ones, 0 and 99, fall back to GL_REPEAT.
    const auto p = GlSampler(c.min, c.mag, c.mip, c.u, c.v, c.w, c.aniso);
    EXPECT_EQ(p.minFilter, c.glMin) << c.min << "/" << c.mip;
    EXPECT_EQ(p.magFilter, c.glMag) << c.mag;
    EXPECT_EQ(p.wrapS, c.s);
    EXPECT_EQ(p.wrapT, c.t);
    EXPECT_EQ(p.wrapR, c.r);
    EXPECT_EQ(p.maxAnisotropy, c.glAniso) << c.aniso;
  }
}

}  // namespace
